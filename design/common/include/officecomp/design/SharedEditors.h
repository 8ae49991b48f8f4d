// What the two sides' editors have in common, written once: each side declares its own classes (the
// same names on both sides, in its own scope) on these. TSideParentProperty lists the parents the
// edited component accepts, TCheckedProperty guards the text of a base editor, EditFileName runs the
// file-open dialog of a file-name property.
//
// Failures: reading through a checked editor shows "(" + message + ")" for an exception of the
// framework's base class and passes any other on; setting is never guarded.
#pragma once

#include "officecomp/designer/Designer.h"
#include "officecomp/designer/PropertyEditors.h"
#include "officecomp/framework/Exceptions.h"

#include <string>
#include <string_view>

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

// A checked editor: Base's text, guarded.
template <class Base> class TCheckedProperty : public Base {
public:
  using Base::Base;
  std::string GetValue() override {
    return GuardedText([this] { return Base::GetValue(); });
  }
};

// The directory part of a file name with its trailing delimiter ("" when it has none), and the name
// after it. Both delimiters count, and a drive's colon: a file may be named either way.
std::string ExtractFilePath(const std::string& Path);
std::string ExtractFileName(const std::string& Path);

// The file-open dialog of a file-name property: opened in the directory of the editor's current value
// with its file name preselected, the filter given (its first entry selected), insisting that the
// path and the file exist; a confirmed file is set through the editor's SetValue, as if typed; a
// cancel changes nothing, and so does a confirm after an edited component was destroyed while the
// dialog was up. The dialog goes in every case, also when the set raises.
void EditFileName(TPropertyEditor& Editor, std::string_view Filter);

} // namespace officecomp::design
