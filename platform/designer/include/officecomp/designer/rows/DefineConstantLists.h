// Defines the tables of the constant-list editors that DeclareConstantLists.h declared from the .def
// file OC_CONSTANT_LISTS names: constexpr data, checked at compile time for a name given twice. Include
// once, in a source file, in the namespace of the declarations. No include guard.
#include "officecomp/designer/PropertyEditors.h"

#ifndef OC_CONSTANT_LISTS
#error "define OC_CONSTANT_LISTS as the .def file of the constant lists"
#endif

#define OC_CONSTANT_LIST(Editor)                                                                           \
  ::officecomp::TConstantTable Editor::Table() {                                                           \
    static constexpr ::officecomp::TConstantEntry Entries[] = {
#define OC_CONSTANT(Value, Name) {Value, #Name},
#define OC_END_CONSTANT_LIST()                                                                             \
  }                                                                                                        \
  ;                                                                                                        \
  static_assert(::officecomp::ConstantNamesUnique(Entries), "a constant list names an entry twice");      \
  return Entries;                                                                                          \
  }
#include OC_CONSTANT_LISTS
#undef OC_CONSTANT_LIST
#undef OC_CONSTANT
#undef OC_END_CONSTANT_LIST
#undef OC_CONSTANT_LISTS
