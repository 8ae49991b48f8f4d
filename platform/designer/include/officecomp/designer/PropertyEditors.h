// The form designer's property editors: the object a property grid asks for the text of a property's
// value, its drop-down, its dialog, and through which it sets a typed or picked text. An editor edits
// one published property of the selected components (one entry per component, SetPropEntry); the
// designer creates one per use (TPropertyEditorClass) and destroys it afterwards.
//
// The virtual operations are declared in the designer's slot order: Initialize, SetPropEntry, the
// constructor, Activate, AllEqual, AutoFill, Edit, GetAttributes, GetEditLimit, GetName, GetProperties,
// GetPropInfo, GetValue, GetValues, SetValue; TComponentProperty adds GetComponentReference and
// GetSelections behind them.
//
// Failures: reading or writing a property passes the component's exception on unchanged; a text an
// editor cannot take raises EConvertError (numbers) or EPropertyError "Invalid property value"; a value
// helper used on a property of another kind raises EPropertyError. Nothing is set then.
#pragma once

#include "officecomp/automation/OleVariant.h"
#include "officecomp/framework/Set.h"
#include "officecomp/framework/TypeInfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace officecomp {

class IDesigner;

// What the grid offers for a property.
enum TPropertyAttribute : std::uint8_t {
  paValueList,             // a drop-down of the texts GetValues gives
  paSubProperties,         // expandable: GetProperties gives the sub-editors
  paDialog,                // an ellipsis button that calls Edit
  paMultiSelect,           // shown when several components are selected
  paAutoUpdate,            // SetValue on every keystroke
  paSortList,              // the drop-down is sorted alphabetically
  paReadOnly,              // the text cannot be typed
  paRevertable,            // the property can be reverted to its inherited value
  paFullWidthName,         // the name takes the whole row
  paVolatileSubProperties, // the sub-properties change with the value
  paNotNestable,           // not shown as a sub-property
};
using TPropertyAttributes = TSet<TPropertyAttribute>;

// The attributes' names in declaration order ("paValueList", ...), for listings.
std::string_view PropertyAttributeName(TPropertyAttribute Attribute) noexcept;
// "[paValueList, paSortList]".
std::string PropertyAttributesText(TPropertyAttributes Attributes);

// The designer's callback that takes one text (a drop-down entry, a component name).
using TGetStrProc = std::function<void(const std::string& S)>;

class TPropertyEditor;
using TGetPropProc = std::function<void(std::unique_ptr<TPropertyEditor> Editor)>;

// An editor class, as the registry names it: its name and how the designer creates one.
struct TPropertyEditorClass {
  std::string_view Name;
  std::unique_ptr<TPropertyEditor> (*Create)(IDesigner& Designer, int PropCount) = nullptr;
};

// The class of editor T (T::ClassName names it), one object per class.
template <class T> const TPropertyEditorClass& EditorClass() {
  static const TPropertyEditorClass Class{
      T::ClassName,
      [](IDesigner& Designer, int PropCount) -> std::unique_ptr<TPropertyEditor> {
        return std::make_unique<T>(Designer, PropCount);
      }};
  return Class;
}

// The plain editor: shows "(unknown)", takes no text; the value helpers below serve the descendants.
class TPropertyEditor {
public:
  static constexpr std::string_view ClassName = "TPropertyEditor";

  virtual void Initialize();
  // Entry Index (0 .. PropCount-1) edits PropInfo of Instance.
  virtual void SetPropEntry(int Index, TComponent* Instance, const TPropInfo* PropInfo);
  TPropertyEditor(IDesigner& ADesigner, int APropCount);
  virtual ~TPropertyEditor();
  TPropertyEditor(const TPropertyEditor&) = delete;
  TPropertyEditor& operator=(const TPropertyEditor&) = delete;
  virtual void Activate();
  // True when every entry has the same value (the base: one entry, or all texts equal).
  virtual bool AllEqual();
  virtual bool AutoFill();
  virtual void Edit();
  // The base: [paMultiSelect, paRevertable].
  virtual TPropertyAttributes GetAttributes();
  virtual std::int32_t GetEditLimit();
  virtual std::string GetName();
  virtual void GetProperties(const TGetPropProc& Proc);
  virtual const TPropInfo* GetPropInfo();
  virtual std::string GetValue();
  virtual void GetValues(const TGetStrProc& Proc);
  virtual void SetValue(const std::string& Value);

  IDesigner& Designer() const noexcept { return FDesigner; }
  int PropCount() const noexcept { return static_cast<int>(FEntries.size()); }
  // The component of entry Index (0: the first selected).
  TComponent* GetComponent(int Index) const;
  // GetValue when AllEqual, else an empty text: what the grid shows for several components.
  std::string GetVisualValue();

  // Values of the first entry; the setters write every entry, then tell the designer (Modified).
  // Ordinal: Integer, Cardinal (in its 32-bit two's-complement form), Byte, Boolean (0/1), WordBool.
  std::int32_t GetOrdValue() const { return GetOrdValueAt(0); }
  std::int32_t GetOrdValueAt(int Index) const;
  void SetOrdValue(std::int32_t Value);
  // String and WideString, as UTF-8.
  std::string GetStrValue() const { return GetStrValueAt(0); }
  std::string GetStrValueAt(int Index) const;
  void SetStrValue(const std::string& Value);
  double GetFloatValue() const { return GetFloatValueAt(0); }
  double GetFloatValueAt(int Index) const;
  void SetFloatValue(double Value);
  OleVariant GetVarValue() const { return GetVarValueAt(0); }
  OleVariant GetVarValueAt(int Index) const;
  void SetVarValue(const OleVariant& Value);
  TComponent* GetComponentValue() const { return GetComponentValueAt(0); }
  TComponent* GetComponentValueAt(int Index) const;
  void SetComponentValue(TComponent* Value);
  TMethod GetMethodValue() const { return GetMethodValueAt(0); }
  TMethod GetMethodValueAt(int Index) const;
  void SetMethodValue(const TMethod& Value);

  // Tells the designer that the form changed.
  void Modified();

protected:
  // The property of the first entry (EPropertyError when no entry is set).
  const TPropInfo& PropInfo() const;
  TPropValue GetPropValueAt(int Index) const;
  // Sets every entry to Value, then Modified.
  void SetPropValue(const TPropValue& Value);

private:
  struct TEntry {
    TComponent* Instance = nullptr;
    const TPropInfo* PropInfo = nullptr;
  };
  const TEntry& Entry(int Index) const;

  IDesigner& FDesigner;
  std::vector<TEntry> FEntries;
};

// Ordinal values: compares them for AllEqual.
class TOrdinalProperty : public TPropertyEditor {
public:
  static constexpr std::string_view ClassName = "TOrdinalProperty";
  using TPropertyEditor::TPropertyEditor;
  bool AllEqual() override;
  std::int32_t GetEditLimit() override;
};

// Integer, Cardinal and Byte in decimal (a Cardinal unsigned); a text out of the type's range raises
// EPropertyError "Value must be between <min> and <max>".
class TIntegerProperty : public TOrdinalProperty {
public:
  static constexpr std::string_view ClassName = "TIntegerProperty";
  using TOrdinalProperty::TOrdinalProperty;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// Boolean and WordBool: "False" and "True" (any non-zero value is True); typed text in any case.
class TBoolProperty : public TOrdinalProperty {
public:
  static constexpr std::string_view ClassName = "TBoolProperty";
  using TOrdinalProperty::TOrdinalProperty;
  // [paMultiSelect, paValueList, paSortList, paRevertable]
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;
};

// Double in the framework's general format with 15 significant digits.
class TFloatProperty : public TPropertyEditor {
public:
  static constexpr std::string_view ClassName = "TFloatProperty";
  using TPropertyEditor::TPropertyEditor;
  bool AllEqual() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// String and WideString as they are.
class TStringProperty : public TPropertyEditor {
public:
  static constexpr std::string_view ClassName = "TStringProperty";
  using TPropertyEditor::TPropertyEditor;
  bool AllEqual() override;
  std::int32_t GetEditLimit() override;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// A component reference: shown and set by the component's name; the drop-down lists the form's
// components of the property's class. A name of no such component raises EPropertyError "Invalid
// property value"; an empty text clears the reference.
class TComponentProperty : public TPropertyEditor {
public:
  static constexpr std::string_view ClassName = "TComponentProperty";
  using TPropertyEditor::TPropertyEditor;
  // [paMultiSelect, paValueList, paSortList, paRevertable]
  TPropertyAttributes GetAttributes() override;
  std::int32_t GetEditLimit() override;
  std::string GetValue() override;
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;
  virtual TComponent* GetComponentReference();
  // The referenced component when every entry references it, else none.
  virtual std::vector<TComponent*> GetSelections();
};

// An event: shown and set by the handler's name in the form's method table; a name not in it raises
// EPropertyError "Invalid property value"; an empty text clears the handler.
class TMethodProperty : public TPropertyEditor {
public:
  static constexpr std::string_view ClassName = "TMethodProperty";
  using TPropertyEditor::TPropertyEditor;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// A variant: its text (Null as "Null"); typed text is stored as a string.
class TVariantProperty : public TPropertyEditor {
public:
  static constexpr std::string_view ClassName = "TVariantProperty";
  using TPropertyEditor::TPropertyEditor;
  std::string GetValue() override;
  void SetValue(const std::string& Value) override;
};

// A font name: a string whose drop-down lists the screen's fonts (Screen().GetFonts()).
class TFontNameProperty : public TStringProperty {
public:
  static constexpr std::string_view ClassName = "TFontNameProperty";
  using TStringProperty::TStringProperty;
  // [paMultiSelect, paValueList, paSortList, paRevertable]
  TPropertyAttributes GetAttributes() override;
  void GetValues(const TGetStrProc& Proc) override;
};

// ---- Guarded text ------------------------------------------------------------------------------

// Text(), or "(" + message + ")" when it raises an exception of the framework's base class
// (officecomp::Exception); any other exception passes on.
std::string GuardedText(const std::function<std::string()>& Text);

// ---- Constant lists ------------------------------------------------------------------------------

// One named constant of a constant-list editor: its value (32-bit, signed) and its name.
struct TConstantEntry {
  std::int32_t Value;
  std::string_view Name;
};
using TConstantTable = std::span<const TConstantEntry>;

// True when no name occurs twice (for the tables' compile-time checks).
constexpr bool ConstantNamesUnique(TConstantTable Table) {
  for (std::size_t i = 0; i < Table.size(); ++i)
    for (std::size_t j = i + 1; j < Table.size(); ++j)
      if (Table[i].Name == Table[j].Name) return false;
  return true;
}

// The common editor of an ordinal property that holds one of a table's constants. A descendant adds
// its table only (see rows/ConstantLists.h). The value is shown by the name of the first entry that
// holds it, else as its signed decimal number; a failing read shows "(" + message + ")". A text is
// taken as a name of the table (exactly: same case, no trimming), else as a 32-bit integer
// (EConvertError "'<text>' is not a valid integer value" for anything else; nothing is set then).
class TConstantListProperty : public TOrdinalProperty {
public:
  using TOrdinalProperty::TOrdinalProperty;
  // Exactly [paValueList, paSortList].
  TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
  // Every name of the table, in table order.
  void GetValues(const TGetStrProc& Proc) override;
  void SetValue(const std::string& Value) override;

protected:
  virtual TConstantTable Constants() const = 0;
};

} // namespace officecomp
