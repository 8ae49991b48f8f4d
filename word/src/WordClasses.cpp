// The Word component classes the form reader can create.
#include "officecomp/word/WordClasses.h"

#include "officecomp/framework/TypeInfo.h"
#include "officecomp/word/WordApplication.h"

namespace officecomp::word {

void RegisterWordClasses() {
  RegisterClass(TWordApplication::ClassInfo());
}

} // namespace officecomp::word
