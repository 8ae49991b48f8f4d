// Behaviour that several sides' editors share: the guarded text of a base editor (the checked
// editors), and editing a file-name property through the framework's file-open dialog.
#pragma once

#include "officecomp/designer/PropertyEditors.h"

#include <string>
#include <string_view>

namespace officecomp {

// Base's editor whose GetValue shows "(" + message + ")" when forming the text raises an exception of
// the framework's base class (GuardedText); setting, values and attributes stay Base's. A side's
// checked editor derives from it and names itself (ClassName).
template <class Base> class TGuardedProperty : public Base {
public:
  using Base::Base;
  std::string GetValue() override {
    return GuardedText([this] { return Base::GetValue(); });
  }
};

// The directory part of a file name with its trailing delimiter ("" when there is none) and the name
// after it. '/' and '\' both delimit, and a drive's colon ("D:name"): a file name may come from
// either kind of system.
std::string ExtractFilePath(const std::string& FileName);
std::string ExtractFileName(const std::string& FileName);

// Edits Editor's file-name property through the framework's file-open dialog: opens in the directory
// of the current value with its file name preselected, Filter's first entry selected, the dialog
// insisting that the path and the file exist; a confirmed file is set through Editor.SetValue (as if
// typed), a cancel changes nothing, and so does a confirm after an edited component was destroyed
// while the dialog was up. The dialog goes in every case, also when setting raises (which passes on).
void EditFileName(TPropertyEditor& Editor, const std::string& Filter);

} // namespace officecomp
