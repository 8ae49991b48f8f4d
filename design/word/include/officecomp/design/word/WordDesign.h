// The Word side at design time: Register, which puts the Word components on the palette page "Word",
// names the property editors of their published properties and sorts the properties into categories;
// and the Word editors: the parent selector, the document file dialog, the checked editors that show
// a failing read as "(" + message + ")", and one constant-list editor per Word constant set
// (WordConstantLists.def). The parent and checked editors bear the names of their Excel twins; they
// are distinct classes of this scope and work on TWordComponent.
//
// Failures: the editors never guard a set: a setter's exception (an unsuitable parent, a text that is
// no name and no integer) reaches the designer, and the property keeps its value.
#pragma once

#include "officecomp/designer/PropertyEditors.h"

#include <string>
#include <string_view>

namespace officecomp::design::word {

// Parent of the document and range components: the drop-down lists only the form's components the
// first selected component accepts as parent (application components for a document, document
// components for a range), never the component itself. Showing and setting stay the component
// reference editor's: a typed name of an unsuitable component raises EWordError "Component X can't be
// the parent" from SetParent.
class TParentProperty : public TComponentProperty {
public:
  static constexpr std::string_view ClassName = "TParentProperty";
  using TComponentProperty::TComponentProperty;
  void GetValues(const TGetStrProc& Proc) override;
};

// DocumentName of the document component: an ellipsis that opens the framework's file-open dialog on
// the current value, filtered to Word files; a confirmed file is set as if typed (the document
// component deactivates itself first), a cancel changes nothing.
class TDocumentNameProperty : public TStringProperty {
public:
  static constexpr std::string_view ClassName = "TDocumentNameProperty";
  static constexpr std::string_view Filter = "Word files (*.doc; *.docx)|*.doc;*.docx|All files (*.*)|*.*";
  using TStringProperty::TStringProperty;
  void Edit() override;
  // Exactly [paDialog, paRevertable].
  TPropertyAttributes GetAttributes() override;
};

// The checked editors: the base editor's text, or "(" + message + ")" when the read raises an
// exception of the framework's base class. Setting and attributes are the base editor's.
class TCheckedStringProperty : public TStringProperty {
public:
  static constexpr std::string_view ClassName = "TCheckedStringProperty";
  using TStringProperty::TStringProperty;
  std::string GetValue() override;
};

class TCheckedIntegerProperty : public TIntegerProperty {
public:
  static constexpr std::string_view ClassName = "TCheckedIntegerProperty";
  using TIntegerProperty::TIntegerProperty;
  std::string GetValue() override;
};

class TCheckedBoolProperty : public TBoolProperty {
public:
  static constexpr std::string_view ClassName = "TCheckedBoolProperty";
  using TBoolProperty::TBoolProperty;
  std::string GetValue() override;
};

class TCheckedFloatProperty : public TFloatProperty {
public:
  static constexpr std::string_view ClassName = "TCheckedFloatProperty";
  using TFloatProperty::TFloatProperty;
  std::string GetValue() override;
};

// The constant-list editors TWd...Property, one per table.
#define OC_CONSTANT_LISTS "officecomp/design/word/WordConstantLists.def"
#include "officecomp/designer/rows/DeclareConstantLists.h"

// Registers the Word components, their editors and their categories with the current design registry
// (DesignRegistry()), in that order. The designer calls it once when it loads the package.
void Register();

} // namespace officecomp::design::word
