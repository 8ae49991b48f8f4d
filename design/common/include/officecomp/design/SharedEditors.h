// What the two sides' parent editors have in common, written once: each side declares its own
// TParentProperty (the same name on both sides, in its own scope) on TSideParentProperty. The guarded
// text of the checked editors and the file-name dialog are the designer's (officecomp/designer/
// SharedEditors.h).
#pragma once

#include "officecomp/designer/Designer.h"
#include "officecomp/designer/PropertyEditors.h"
#include "officecomp/framework/Exceptions.h"

#include <string>

namespace officecomp::design {

// C taken as a T: the framework's invalid-cast error when it is not one (null stays null).
template <class T> T* ComponentAs(TComponent* C) {
  if (!C) return nullptr;
  auto* Typed = dynamic_cast<T*>(C);
  if (!Typed) throw EInvalidCast("Invalid class typecast");
  return Typed;
}

// Parent of a side's components (TSide: TExcelComponent, TWordComponent): the drop-down lists the
// form's components of the property's class that the first selected component accepts as its parent
// (TestParent: never itself or one below it). Showing and setting stay the component reference
// editor's; SetParent decides a typed name.
template <class TSide> class TSideParentProperty : public TComponentProperty {
public:
  using TComponentProperty::TComponentProperty;
  void GetValues(const TGetStrProc& Proc) override {
    const TPropInfo* Prop = GetPropInfo();
    const TClassInfo& Class = Prop && Prop->RefClass ? Prop->RefClass() : TSide::ClassInfo();
    // The designer gathers the names first; a component gone since is skipped.
    Designer().GetComponentNames(Class, [this, &Proc](const std::string& Name) {
      TComponent* Found = Designer().GetComponent(Name);
      if (!Found) return;
      TSide* Candidate = ComponentAs<TSide>(Found);
      TSide* Edited = ComponentAs<TSide>(GetComponent(0));
      if (Edited && Edited->TestParent(Candidate)) Proc(Name);
    });
  }
};

} // namespace officecomp::design
