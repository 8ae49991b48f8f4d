// The designer's property editors: the plain editor's value helpers and the editors of each kind of
// property, the guarded text and the common constant-list editor.
#include "officecomp/designer/PropertyEditors.h"

#include "officecomp/base/SysUtils.h"
#include "officecomp/designer/Designer.h"
#include "officecomp/framework/Screen.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace officecomp {

namespace {

const char* const InvalidValue = "Invalid property value";

[[noreturn]] void RaiseKind(const TPropInfo& Prop, std::string_view Wanted) {
  throw EPropertyError("Property " + std::string(Prop.Name) + " is of type " +
                       std::string(TypeKindName(Prop.Kind)) + ", not " + std::string(Wanted));
}

} // namespace

std::string_view PropertyAttributeName(TPropertyAttribute Attribute) noexcept {
  static constexpr std::string_view Names[] = {
      "paValueList", "paSubProperties", "paDialog",        "paMultiSelect",          "paAutoUpdate", "paSortList",
      "paReadOnly",  "paRevertable",    "paFullWidthName", "paVolatileSubProperties", "paNotNestable"};
  const auto i = static_cast<std::size_t>(Attribute);
  return i < std::size(Names) ? Names[i] : std::string_view("pa?");
}

std::string PropertyAttributesText(TPropertyAttributes Attributes) {
  std::string Text = "[";
  for (int i = 0; i <= paNotNestable; ++i) {
    const auto a = static_cast<TPropertyAttribute>(i);
    if (!Attributes.Contains(a)) continue;
    if (Text.size() > 1) Text += ", ";
    Text += PropertyAttributeName(a);
  }
  return Text + "]";
}

std::string GuardedText(const std::function<std::string()>& Text) {
  try {
    return Text();
  } catch (const Exception& E) {
    return "(" + E.Message() + ")";
  }
}

// ---- TPropertyEditor ---------------------------------------------------------------------------

TPropertyEditor::TPropertyEditor(IDesigner& ADesigner, int APropCount)
    : FDesigner(ADesigner), FEntries(static_cast<std::size_t>(APropCount > 0 ? APropCount : 0)) {}

TPropertyEditor::~TPropertyEditor() = default;

void TPropertyEditor::Initialize() {}

void TPropertyEditor::SetPropEntry(int Index, TComponent* Instance, const TPropInfo* PropInfo) {
  if (Index < 0 || Index >= PropCount()) throw EPropertyError("Property entry index out of range");
  FEntries[static_cast<std::size_t>(Index)] = TEntry{Instance, PropInfo};
}

void TPropertyEditor::Activate() {}

bool TPropertyEditor::AllEqual() {
  return PropCount() == 1;
}

bool TPropertyEditor::AutoFill() {
  return true;
}

void TPropertyEditor::Edit() {}

TPropertyAttributes TPropertyEditor::GetAttributes() {
  return {paMultiSelect, paRevertable};
}

std::int32_t TPropertyEditor::GetEditLimit() {
  return 255;
}

std::string TPropertyEditor::GetName() {
  const TPropInfo* Prop = GetPropInfo();
  return Prop ? std::string(Prop->Name) : std::string();
}

void TPropertyEditor::GetProperties(const TGetPropProc&) {}

const TPropInfo* TPropertyEditor::GetPropInfo() {
  return FEntries.empty() ? nullptr : FEntries.front().PropInfo;
}

std::string TPropertyEditor::GetValue() {
  return "(unknown)";
}

void TPropertyEditor::GetValues(const TGetStrProc&) {}

void TPropertyEditor::SetValue(const std::string&) {}

const TPropertyEditor::TEntry& TPropertyEditor::Entry(int Index) const {
  if (Index < 0 || Index >= PropCount() || !FEntries[static_cast<std::size_t>(Index)].Instance ||
      !FEntries[static_cast<std::size_t>(Index)].PropInfo)
    throw EPropertyError("Property entry index out of range");
  return FEntries[static_cast<std::size_t>(Index)];
}

const TPropInfo& TPropertyEditor::PropInfo() const {
  return *Entry(0).PropInfo;
}

TComponent* TPropertyEditor::GetComponent(int Index) const {
  return Entry(Index).Instance;
}

std::string TPropertyEditor::GetVisualValue() {
  return AllEqual() ? GetValue() : std::string();
}

TPropValue TPropertyEditor::GetPropValueAt(int Index) const {
  const TEntry& E = Entry(Index);
  return E.PropInfo->GetValue(*E.Instance);
}

void TPropertyEditor::SetPropValue(const TPropValue& Value) {
  for (int i = 0; i < PropCount(); ++i) {
    const TEntry& E = Entry(i);
    E.PropInfo->SetValue(*E.Instance, Value);
  }
  Modified();
}

void TPropertyEditor::Modified() {
  FDesigner.Modified();
}

std::int32_t TPropertyEditor::GetOrdValueAt(int Index) const {
  const TPropValue V = GetPropValueAt(Index);
  switch (KindOf(V)) {
  case tkInteger: return std::get<tkInteger>(V);
  case tkCardinal: return static_cast<std::int32_t>(std::get<tkCardinal>(V));
  case tkByte: return std::get<tkByte>(V);
  case tkBoolean: return std::get<tkBoolean>(V) ? 1 : 0;
  case tkWordBool: return std::get<tkWordBool>(V);
  default: RaiseKind(*Entry(Index).PropInfo, "an ordinal type");
  }
}

void TPropertyEditor::SetOrdValue(std::int32_t Value) {
  const TPropInfo& Prop = *Entry(0).PropInfo;
  switch (Prop.Kind) {
  case tkInteger: SetPropValue(TPropValue(std::in_place_index<tkInteger>, Value)); break;
  case tkCardinal:
    SetPropValue(TPropValue(std::in_place_index<tkCardinal>, static_cast<std::uint32_t>(Value)));
    break;
  case tkByte: SetPropValue(TPropValue(std::in_place_index<tkByte>, static_cast<std::uint8_t>(Value))); break;
  case tkBoolean: SetPropValue(TPropValue(std::in_place_index<tkBoolean>, Value != 0)); break;
  case tkWordBool: SetPropValue(TPropValue(std::in_place_index<tkWordBool>, ToWordBool(Value != 0))); break;
  default: RaiseKind(Prop, "an ordinal type");
  }
}

std::string TPropertyEditor::GetStrValueAt(int Index) const {
  const TPropValue V = GetPropValueAt(Index);
  if (KindOf(V) == tkString) return std::get<tkString>(V);
  if (KindOf(V) == tkWideString) return Utf16ToUtf8(std::get<tkWideString>(V));
  RaiseKind(*Entry(Index).PropInfo, "a string type");
}

void TPropertyEditor::SetStrValue(const std::string& Value) {
  const TPropInfo& Prop = *Entry(0).PropInfo;
  if (Prop.Kind == tkString)
    SetPropValue(TPropValue(std::in_place_index<tkString>, Value));
  else if (Prop.Kind == tkWideString)
    SetPropValue(TPropValue(std::in_place_index<tkWideString>, WideString(Utf8ToUtf16(Value))));
  else
    RaiseKind(Prop, "a string type");
}

double TPropertyEditor::GetFloatValueAt(int Index) const {
  const TPropValue V = GetPropValueAt(Index);
  if (KindOf(V) != tkDouble) RaiseKind(*Entry(Index).PropInfo, "Double");
  return std::get<tkDouble>(V);
}

void TPropertyEditor::SetFloatValue(double Value) {
  const TPropInfo& Prop = *Entry(0).PropInfo;
  if (Prop.Kind != tkDouble) RaiseKind(Prop, "Double");
  SetPropValue(TPropValue(std::in_place_index<tkDouble>, Value));
}

OleVariant TPropertyEditor::GetVarValueAt(int Index) const {
  const TPropValue V = GetPropValueAt(Index);
  if (KindOf(V) != tkVariant) RaiseKind(*Entry(Index).PropInfo, "Variant");
  return std::get<tkVariant>(V);
}

void TPropertyEditor::SetVarValue(const OleVariant& Value) {
  const TPropInfo& Prop = *Entry(0).PropInfo;
  if (Prop.Kind != tkVariant) RaiseKind(Prop, "Variant");
  SetPropValue(TPropValue(std::in_place_index<tkVariant>, Value));
}

TComponent* TPropertyEditor::GetComponentValueAt(int Index) const {
  const TPropValue V = GetPropValueAt(Index);
  if (KindOf(V) != tkComponent) RaiseKind(*Entry(Index).PropInfo, "a component");
  return std::get<tkComponent>(V);
}

void TPropertyEditor::SetComponentValue(TComponent* Value) {
  const TPropInfo& Prop = *Entry(0).PropInfo;
  if (Prop.Kind != tkComponent) RaiseKind(Prop, "a component");
  SetPropValue(TPropValue(Value));
}

TMethod TPropertyEditor::GetMethodValueAt(int Index) const {
  const TPropValue V = GetPropValueAt(Index);
  if (KindOf(V) != tkMethod) RaiseKind(*Entry(Index).PropInfo, "a method");
  return std::get<tkMethod>(V);
}

void TPropertyEditor::SetMethodValue(const TMethod& Value) {
  const TPropInfo& Prop = *Entry(0).PropInfo;
  if (Prop.Kind != tkMethod) RaiseKind(Prop, "a method");
  SetPropValue(TPropValue(Value));
}

// ---- The editors of each kind --------------------------------------------------------------------

bool TOrdinalProperty::AllEqual() {
  const std::int32_t First = GetOrdValue();
  for (int i = 1; i < PropCount(); ++i)
    if (GetOrdValueAt(i) != First) return false;
  return true;
}

std::int32_t TOrdinalProperty::GetEditLimit() {
  return 63;
}

std::string TIntegerProperty::GetValue() {
  const std::int32_t V = GetOrdValue();
  if (PropInfo().Kind == tkCardinal) return IntToStr(static_cast<std::uint32_t>(V));
  return IntToStr(V);
}

void TIntegerProperty::SetValue(const std::string& Value) {
  const std::int64_t V = StrToInt64(Value);
  std::int64_t Min = std::numeric_limits<std::int32_t>::min();
  std::int64_t Max = std::numeric_limits<std::int32_t>::max();
  if (PropInfo().Kind == tkCardinal) {
    Min = 0;
    Max = std::numeric_limits<std::uint32_t>::max();
  } else if (PropInfo().Kind == tkByte) {
    Min = 0;
    Max = 255;
  }
  if (V < Min || V > Max)
    throw EPropertyError("Value must be between " + IntToStr(Min) + " and " + IntToStr(Max));
  SetOrdValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(V)));
}

TPropertyAttributes TBoolProperty::GetAttributes() {
  return {paMultiSelect, paValueList, paSortList, paRevertable};
}

std::string TBoolProperty::GetValue() {
  return GetOrdValue() != 0 ? "True" : "False";
}

void TBoolProperty::GetValues(const TGetStrProc& Proc) {
  Proc("False");
  Proc("True");
}

void TBoolProperty::SetValue(const std::string& Value) {
  if (SameText(Value, "True"))
    SetOrdValue(1);
  else if (SameText(Value, "False"))
    SetOrdValue(0);
  else
    throw EPropertyError(InvalidValue);
}

bool TFloatProperty::AllEqual() {
  const double First = GetFloatValue();
  for (int i = 1; i < PropCount(); ++i)
    if (GetFloatValueAt(i) != First) return false;
  return true;
}

std::string TFloatProperty::GetValue() {
  return FloatToStrPrec(GetFloatValue(), 15);
}

void TFloatProperty::SetValue(const std::string& Value) {
  SetFloatValue(StrToFloat(Value));
}

bool TStringProperty::AllEqual() {
  const std::string First = GetStrValue();
  for (int i = 1; i < PropCount(); ++i)
    if (GetStrValueAt(i) != First) return false;
  return true;
}

std::int32_t TStringProperty::GetEditLimit() {
  return 0x7FFFFFFF;
}

std::string TStringProperty::GetValue() {
  return GetStrValue();
}

void TStringProperty::SetValue(const std::string& Value) {
  SetStrValue(Value);
}

TPropertyAttributes TComponentProperty::GetAttributes() {
  return {paMultiSelect, paValueList, paSortList, paRevertable};
}

std::int32_t TComponentProperty::GetEditLimit() {
  return 127;
}

std::string TComponentProperty::GetValue() {
  return Designer().GetComponentName(GetComponentReference());
}

void TComponentProperty::GetValues(const TGetStrProc& Proc) {
  const TPropInfo* Prop = GetPropInfo();
  if (!Prop || !Prop->RefClass) return;
  Designer().GetComponentNames(Prop->RefClass(), Proc);
}

void TComponentProperty::SetValue(const std::string& Value) {
  TComponent* C = nullptr;
  if (!Value.empty()) {
    C = Designer().GetComponent(Value);
    const TPropInfo& Prop = PropInfo();
    if (!C || (Prop.RefClass && !C->GetClassInfo().InheritsFrom(Prop.RefClass())))
      throw EPropertyError(InvalidValue);
  }
  SetComponentValue(C);
}

TComponent* TComponentProperty::GetComponentReference() {
  return GetComponentValue();
}

std::vector<TComponent*> TComponentProperty::GetSelections() {
  TComponent* C = GetComponentReference();
  if (!C) return {};
  for (int i = 1; i < PropCount(); ++i)
    if (GetComponentValueAt(i) != C) return {};
  return {C};
}

std::string TMethodProperty::GetValue() {
  const TMethod M = GetMethodValue();
  TComponent* Root = Designer().GetRoot();
  return M.Assigned() && Root ? Root->MethodName(M) : std::string();
}

void TMethodProperty::SetValue(const std::string& Value) {
  if (Value.empty()) {
    SetMethodValue(TMethod{});
    return;
  }
  TComponent* Root = Designer().GetRoot();
  TMethod M = Root ? Root->MethodAddress(Value) : TMethod{};
  if (!M.Assigned() || M.Signature != PropInfo().Signature) throw EPropertyError(InvalidValue);
  SetMethodValue(M);
}

std::string TVariantProperty::GetValue() {
  const OleVariant V = GetVarValue();
  if (V.IsNull()) return "Null";
  return V.ToString();
}

void TVariantProperty::SetValue(const std::string& Value) {
  SetVarValue(OleVariant(WideString(Utf8ToUtf16(Value))));
}

TPropertyAttributes TFontNameProperty::GetAttributes() {
  return {paMultiSelect, paValueList, paSortList, paRevertable};
}

void TFontNameProperty::GetValues(const TGetStrProc& Proc) {
  const std::vector<std::string> Fonts = Screen().GetFonts(); // a copy: Proc may change the list
  for (const std::string& Name : Fonts)
    Proc(Name);
}

// ---- Constant lists ------------------------------------------------------------------------------

TPropertyAttributes TConstantListProperty::GetAttributes() {
  return {paValueList, paSortList};
}

std::string TConstantListProperty::GetValue() {
  return GuardedText([this] {
    const std::int32_t V = GetOrdValue();
    for (const TConstantEntry& E : Constants())
      if (E.Value == V) return std::string(E.Name);
    return IntToStr(GetOrdValue());
  });
}

void TConstantListProperty::GetValues(const TGetStrProc& Proc) {
  for (const TConstantEntry& E : Constants())
    Proc(std::string(E.Name));
}

void TConstantListProperty::SetValue(const std::string& Value) {
  for (const TConstantEntry& E : Constants())
    if (E.Name == Value) {
      SetOrdValue(E.Value);
      return;
    }
  SetOrdValue(StrToInt(Value));
}

} // namespace officecomp
