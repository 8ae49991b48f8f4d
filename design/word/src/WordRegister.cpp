// Register of the Word side: the rows of WordRegistration.def as designer calls, in their order.
#include "officecomp/design/word/WordDesign.h"

#include "officecomp/components/Preprocessor.h"
#include "officecomp/designer/Registry.h"
#include "officecomp/word/WordApplication.h"
#include "officecomp/word/WordDocument.h"
#include "officecomp/word/WordRange.h"

namespace officecomp::design::word {

void Register() {
  using ::officecomp::word::TWordApplication;
  using ::officecomp::word::TWordComponent;
  using ::officecomp::word::TWordDocument;
  using ::officecomp::word::TWordRange;
#define OC_CLASS_INFO_(Class) , &Class::ClassInfo()
#define OC_PALETTE(Page, ...)                                                                                  \
  RegisterComponents(Page, {OC_PP_LIST(OC_PP_FOR_EACH(OC_CLASS_INFO_, __VA_ARGS__))});
#define OC_EDITOR(Type, Class, Property, Editor)                                                               \
  RegisterPropertyEditor(TypeOf<Type>(), &Class::ClassInfo(), #Property, EditorClass<Editor>());
#define OC_CATEGORY(Category, Class, ...) RegisterPropertiesInCategory(Category, Class::ClassInfo(), {__VA_ARGS__});
#include "WordRegistration.def"
#undef OC_CLASS_INFO_
}

} // namespace officecomp::design::word
