// The Word editors: the parent selector, the document file dialog, the checked editors and the
// constant-list tables.
#include "officecomp/design/word/WordDesign.h"

#include "officecomp/designer/Designer.h"
#include "officecomp/framework/Application.h"
#include "officecomp/framework/Exceptions.h"
#include "officecomp/word/WordComponent.h"

#include <memory>
#include <string>

namespace officecomp::design::word {

namespace {

using officecomp::word::TWordComponent;

// The component taken as a TWordComponent: the framework's invalid-cast error for another class.
TWordComponent* AsWordComponent(TComponent* Component) {
  auto* Word = dynamic_cast<TWordComponent*>(Component);
  if (Component && !Word) throw EInvalidCast("Invalid class typecast");
  return Word;
}

// The directory part of a path with its trailing delimiter, and the name after it.
std::string::size_type NameStart(const std::string& Path) {
  const auto Delimiter = Path.find_last_of("\\/:");
  return Delimiter == std::string::npos ? 0 : Delimiter + 1;
}
std::string ExtractFilePath(const std::string& Path) {
  return Path.substr(0, NameStart(Path));
}
std::string ExtractFileName(const std::string& Path) {
  return Path.substr(NameStart(Path));
}

} // namespace

void TParentProperty::GetValues(const TGetStrProc& Proc) {
  const TPropInfo* Prop = GetPropInfo();
  const TClassInfo& Class = Prop && Prop->RefClass ? Prop->RefClass() : TWordComponent::ClassInfo();
  Designer().GetComponentNames(Class, [this, &Proc](const std::string& Name) {
    TComponent* Found = Designer().GetComponent(Name);
    if (!Found) return; // gone meanwhile
    TWordComponent* Candidate = AsWordComponent(Found);
    TWordComponent* Edited = AsWordComponent(GetComponent(0));
    if (Edited && Edited->TestParent(Candidate)) Proc(Name);
  });
}

void TDocumentNameProperty::Edit() {
  const auto Dialog = std::make_unique<TOpenDialog>(); // freed in every case, also when the set raises
  const std::string Current = GetValue();
  Dialog->SetFileName(ExtractFileName(Current));
  Dialog->SetInitialDir(ExtractFilePath(Current));
  Dialog->SetFilter(std::string(Filter));
  Dialog->SetFilterIndex(1);
  TOpenOptions Options = Dialog->GetOptions();
  Options.Include(ofPathMustExist);
  Options.Include(ofFileMustExist);
  Dialog->SetOptions(Options);
  if (Dialog->Execute()) SetValue(Dialog->GetFileName());
}

TPropertyAttributes TDocumentNameProperty::GetAttributes() {
  return {paDialog, paRevertable};
}

std::string TCheckedStringProperty::GetValue() {
  return GuardedText([this] { return TStringProperty::GetValue(); });
}

std::string TCheckedIntegerProperty::GetValue() {
  return GuardedText([this] { return TIntegerProperty::GetValue(); });
}

std::string TCheckedBoolProperty::GetValue() {
  return GuardedText([this] { return TBoolProperty::GetValue(); });
}

std::string TCheckedFloatProperty::GetValue() {
  return GuardedText([this] { return TFloatProperty::GetValue(); });
}

#define OC_CONSTANT_LISTS "officecomp/design/word/WordConstantLists.def"
#include "officecomp/designer/rows/DefineConstantLists.h"

} // namespace officecomp::design::word
