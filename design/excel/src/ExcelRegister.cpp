// The Excel side's Register: its three tables (ExcelRegistration.def) as the designer's calls.
#include "officecomp/design/excel/ExcelRegister.h"

#include "officecomp/design/excel/ExcelEditors.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/excel/ExcelChart.h"
#include "officecomp/excel/ExcelRange.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"

#include <cstdint>
#include <string_view>

namespace officecomp::excel::design {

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
#include "ExcelRegistration.def"
}

const TDesignPackage& ExcelDesignPackage() {
  static const TDesignPackage Package{"officecomp Excel", {&Register}};
  return Package;
}

} // namespace officecomp::excel::design
