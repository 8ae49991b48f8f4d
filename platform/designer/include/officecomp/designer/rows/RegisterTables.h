// Defines the rows of a side's registration tables (OC_PALETTE, OC_EDITOR, OC_EDITOR_FOR_TYPE,
// OC_CATEGORY) as the designer's calls, so that the side's Register() is this header followed by its
// .def file (which undefines them at its end). Include it inside the body of Register(), with
// Registry.h, the components and the editors the tables name in scope. No include guard.
#define OC_PALETTE(Page, ...) ::officecomp::RegisterComponentsOf<__VA_ARGS__>(Page);
#define OC_EDITOR(Type, Class, Property, Editor)                                                           \
  ::officecomp::RegisterPropertyEditor(::officecomp::TypeOf<Type>(), &Class::ClassInfo(), #Property,       \
                                       ::officecomp::EditorClass<Editor>());
#define OC_EDITOR_FOR_TYPE(Type, Class, Editor)                                                            \
  ::officecomp::RegisterPropertyEditor(::officecomp::TypeOf<Type>(), &Class::ClassInfo(), "",              \
                                       ::officecomp::EditorClass<Editor>());
#define OC_CATEGORY(Category, Class, ...)                                                                  \
  ::officecomp::RegisterPropertiesInCategory(Category, Class::ClassInfo(), {__VA_ARGS__});
