// The Word component classes the form reader can create: every component of the side (the list is
// generated from the components' rows files).
#include "officecomp/word/WordClasses.h"

#include "officecomp/framework/TypeInfo.h"
#include "officecomp/word/Components.h"

namespace officecomp::word {

void RegisterWordClasses() {
#define OC_REGISTER(C) RegisterClass(C::ClassInfo());
  OC_WORD_COMPONENTS(OC_REGISTER)
#undef OC_REGISTER
}

} // namespace officecomp::word
