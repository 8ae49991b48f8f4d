// Declares one constant-list editor class per table of the .def file OC_CONSTANT_LISTS names, in the
// namespace this file is included in. A table reads
//
//   OC_CONSTANT_LIST(TXlFooProperty)
//   OC_CONSTANT(-4105, xlFooAutomatic)
//   OC_CONSTANT(2,     xlFooManual)
//   OC_END_CONSTANT_LIST()
//
// and gives `class TXlFooProperty : public TConstantListProperty` with ClassName "TXlFooProperty" and
// Table(), the entries in their order. DefineConstantLists.h, included once in a source file, defines
// the tables. No include guard: include once per .def file.
#include "officecomp/designer/PropertyEditors.h"

#include <string_view>

#ifndef OC_CONSTANT_LISTS
#error "define OC_CONSTANT_LISTS as the .def file of the constant lists"
#endif

#define OC_CONSTANT_LIST(Editor)                                                                           \
  class Editor : public ::officecomp::TConstantListProperty {                                              \
  public:                                                                                                  \
    static constexpr std::string_view ClassName = #Editor;                                                 \
    using TConstantListProperty::TConstantListProperty;                                                    \
    static ::officecomp::TConstantTable Table();                                                           \
                                                                                                           \
  protected:                                                                                               \
    ::officecomp::TConstantTable Constants() const override { return Table(); }                            \
  };
#define OC_CONSTANT(Value, Name)
#define OC_END_CONSTANT_LIST()
#include OC_CONSTANT_LISTS
#undef OC_CONSTANT_LIST
#undef OC_CONSTANT
#undef OC_END_CONSTANT_LIST
#undef OC_CONSTANT_LISTS
