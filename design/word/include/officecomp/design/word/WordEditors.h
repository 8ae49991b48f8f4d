// The Word side's property editors: the parent selector, the document file dialog, the checked
// editors that show a failing read as its message in parentheses, and the constant-list editors (one
// class per table of WdConstantLists.def). They bear the names of their Excel twins but are classes of
// this scope, working on TWordComponent; they share their implementation with the Excel side
// (officecomp/design/SharedEditors.h, officecomp/designer/SharedEditors.h). None of them activates a
// component.
//
// Failures: setting a value is never guarded (a setter's exception reaches the designer: an unsuitable
// parent, a text that is no name of a constant list and no integer); reading one through the checked
// and constant-list editors shows "(" + message + ")" for an exception of the framework's base class.
#pragma once

#include "officecomp/design/SharedEditors.h"
#include "officecomp/designer/PropertyEditors.h"
#include "officecomp/designer/SharedEditors.h"
#include "officecomp/word/WordComponent.h"

#include <string_view>

namespace officecomp::word::design {

// Parent of the document and range components: the drop-down lists the form's Word components the
// edited component accepts as parent (applications for a document, documents for a range), never the
// component itself. Shown and set by name: a typed name of an unsuitable component raises EWordError
// "Component X can't be the parent" from SetParent.
class TParentProperty : public officecomp::design::TSideParentProperty<TWordComponent> {
public:
  static constexpr std::string_view ClassName = "TParentProperty";
  using TSideParentProperty::TSideParentProperty;
};

// DocumentName: an ellipsis button opening the framework's file-open dialog in the directory of the
// current value with its file name preselected, for Word files; a confirmed file is set as if typed
// (the document component deactivates itself first), a cancel changes nothing.
class TDocumentNameProperty : public TStringProperty {
public:
  static constexpr std::string_view ClassName = "TDocumentNameProperty";
  static constexpr const char* Filter = "Word files (*.doc; *.docx)|*.doc;*.docx|All files (*.*)|*.*";
  using TStringProperty::TStringProperty;
  void Edit() override;
  // Exactly [paDialog, paRevertable].
  TPropertyAttributes GetAttributes() override;
};

// The checked editors: the base editor's text, guarded; setting and attributes are the base's.
class TCheckedStringProperty : public TGuardedProperty<TStringProperty> {
public:
  static constexpr std::string_view ClassName = "TCheckedStringProperty";
  using TGuardedProperty::TGuardedProperty;
};

class TCheckedIntegerProperty : public TGuardedProperty<TIntegerProperty> {
public:
  static constexpr std::string_view ClassName = "TCheckedIntegerProperty";
  using TGuardedProperty::TGuardedProperty;
};

class TCheckedBoolProperty : public TGuardedProperty<TBoolProperty> {
public:
  static constexpr std::string_view ClassName = "TCheckedBoolProperty";
  using TGuardedProperty::TGuardedProperty;
};

class TCheckedFloatProperty : public TGuardedProperty<TFloatProperty> {
public:
  static constexpr std::string_view ClassName = "TCheckedFloatProperty";
  using TGuardedProperty::TGuardedProperty;
};

// The constant-list editors: TWdUnderlineProperty, TWdLanguageIDProperty, ...
#define OC_CONSTANT_LISTS "officecomp/design/word/WdConstantLists.def"
#include "officecomp/designer/rows/DeclareConstantLists.h"

} // namespace officecomp::word::design
