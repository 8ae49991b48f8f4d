// The Word side's Register: its three tables (WordRegistration.def) as the designer's calls.
#include "officecomp/design/word/WordRegister.h"

#include "officecomp/design/word/WordEditors.h"
#include "officecomp/word/WordApplication.h"
#include "officecomp/word/WordDocument.h"
#include "officecomp/word/WordRange.h"

#include <cstdint>
#include <string_view>

namespace officecomp::word::design {

namespace {

// The property types as the tables name them.
using Integer = std::int32_t;
using Byte = std::uint8_t;
using Double = double;

template <class... Classes> void Palette(std::string_view Page) {
  RegisterComponents(Page, {&Classes::ClassInfo()...});
}

} // namespace

void Register() {
#define OC_PALETTE(Page, ...) Palette<__VA_ARGS__>(Page);
#define OC_EDITOR(Type, Class, Property, Editor)                                                           \
  RegisterPropertyEditor(TypeOf<Type>(), &Class::ClassInfo(), #Property, EditorClass<Editor>());
#define OC_EDITOR_FOR_TYPE(Type, Class, Editor)                                                            \
  RegisterPropertyEditor(TypeOf<Type>(), &Class::ClassInfo(), "", EditorClass<Editor>());
#define OC_CATEGORY(Category, Class, ...) RegisterPropertiesInCategory(Category, Class::ClassInfo(), {__VA_ARGS__});
#include "WordRegistration.def"
}

const TDesignPackage& WordDesignPackage() {
  static const TDesignPackage Package{"officecomp Word", {&Register}};
  return Package;
}

} // namespace officecomp::word::design
