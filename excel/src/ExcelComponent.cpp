// The Excel component base: activation up the parent tree, deactivation down it, parent changes with
// their design-time questions, and activation of a component read from a form file.
#include "officecomp/excel/ExcelComponent.h"

#include "ExcelVersion.h"
#include "officecomp/framework/Application.h"
#include "officecomp/framework/TypeInfo.h"

#include <algorithm>
#include <exception>

namespace officecomp::excel {

namespace {

std::int32_t GExcelMajorVersion = 8; // the library's initial value: constant-initialised, set once

// The design-time question of DoAppendTo and DoDelete: anything but Yes ends the operation silently.
void Confirm(const std::string& Text) {
  if (MessageDlg(Text, mtConfirmation, {mbYes, mbNo}, 0) != mrYes) Abort();
}

} // namespace

std::int32_t ExcelMajorVersion() noexcept {
  return GExcelMajorVersion;
}

void ApplyExcelVersionText(const std::string& Version) noexcept {
  if (Version.empty()) return;
  if (Version[0] == '9') {
    GExcelMajorVersion = 9;
  } else if (Version[0] == '1') {
    // "1" followed by the second digit: 10.0 gives 10, 16.0 gives 16. A second character that is not
    // a digit ("1.0") is not a version this rule knows; the value then stays.
    if (Version.size() > 1 && Version[1] >= '0' && Version[1] <= '9')
      GExcelMajorVersion = 10 + (Version[1] - '0');
  }
}

// ---- Construction and destruction ---------------------------------------------------------------

TExcelComponent::TExcelComponent(TComponent* AOwner) : TComponent(AOwner) {}

TExcelComponent::~TExcelComponent() {
  // The concrete class has closed already (CloseOnDestroy); what is left is to make sure no list or
  // reference of another component keeps pointing here.
  RemoveFromParentList();
  for (TExcelComponent* Child : FChildren)
    if (Child->FParent == this) Child->FParent = nullptr;
  FChildren.clear();
  if (FParent) FParent->RemoveFreeNotification(this);
  FParent = nullptr;
}

void TExcelComponent::CloseOnDestroy() noexcept {
  try {
    Close();
  } catch (const std::exception& E) {
    Application().HandleException(E);
  } catch (...) {
  }
}

// ---- Metadata -----------------------------------------------------------------------------------

const TClassInfo& TExcelComponent::ClassInfo() {
  static const TPropInfo Props[] = {
      Prop<&TExcelComponent::GetAbout, &TExcelComponent::SetAbout>("About", NotStored),
      Prop<&TExcelComponent::GetActive, &TExcelComponent::SetActive>("Active"),
  };
  static const TClassInfo Info{"TExcelComponent", &TComponent::ClassInfo(), nullptr, Props};
  return Info;
}

const TClassInfo& TExcelComponent::GetClassInfo() const {
  return ClassInfo();
}

// ---- Published properties -----------------------------------------------------------------------

std::string TExcelComponent::GetAbout() const {
  return ExcelAboutText;
}

void TExcelComponent::SetAbout(const std::string&) {}

bool TExcelComponent::GetActive() const {
  return DoGetActive();
}

void TExcelComponent::SetActive(bool Value) {
  if (ComponentState().Contains(csReading)) {
    FStreamedActive = Value;
    return;
  }
  if (Value)
    Open();
  else
    Close();
}

// ---- Activation and deactivation ----------------------------------------------------------------

void TExcelComponent::Open() {
  if (!GetActive()) CreateHandle();
}

void TExcelComponent::Close() {
  if (GetActive()) FreeHandle();
}

void TExcelComponent::CreateHandle() {
  if (FParent) FParent->Open();
  DoCreateHandle();
  if (FParent) FParent->FChildren.push_back(this);
}

void TExcelComponent::FreeHandle() {
  // Each child takes itself out of the list when it closes; a child whose Close raises stops the loop
  // and leaves this component active.
  while (!FChildren.empty())
    FChildren.front()->Close();
  // DoFreeHandle leaves the component inactive even when it raises; the component then leaves its
  // parent's list all the same, or the parent would keep an inactive child it can never close.
  struct TLeaveParent {
    TExcelComponent& Self;
    ~TLeaveParent() {
      if (!Self.GetActive()) Self.RemoveFromParentList();
    }
  } Leave{*this};
  DoFreeHandle();
}

void TExcelComponent::RemoveFromParentList() noexcept {
  if (!FParent) return;
  auto& List = FParent->FChildren;
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

// ---- Checks -------------------------------------------------------------------------------------

void TExcelComponent::CheckActive() const {
  if (!GetActive())
    throw EExcelError("Cannot perform this operation on an inactive " + GetName() + " component");
}

void TExcelComponent::CheckInactive() const {
  if (GetActive())
    throw EExcelError("Cannot perform this operation on an active " + GetName() + " component");
}

void TExcelComponent::CheckParent(TExcelComponent* Component) {
  if (Component && !DoCheckParent(Component))
    throw EExcelError("Component " + Component->GetName() + " can't be the parent");
}

bool TExcelComponent::TestParent(TExcelComponent* Component) {
  return DoCheckParent(Component);
}

// ---- The parent tree ----------------------------------------------------------------------------

// Every change of FParent goes through here. The parent is asked to tell this component of its
// destruction, whatever its owner: components of another owner are not told otherwise, and an owner
// that destroys its components does not tell the siblings either (they die with it, but one may die
// after its parent and must not touch it then). A destroyed parent so never stays referenced.
void TExcelComponent::AssignParent(TExcelComponent* Value) {
  if (Value == FParent) return;
  if (FParent) FParent->RemoveFreeNotification(this);
  FParent = Value;
  if (FParent) FParent->FreeNotification(this);
}

void TExcelComponent::SetParent(TExcelComponent* Value) {
  if (Value == FParent) return;
  CheckParent(Value);
  if (GetActive()) Delete();
  if (GetActive()) AppendTo(Value);
  AssignParent(Value);
}

void TExcelComponent::AppendTo(TExcelComponent* Component) {
  if (!Component) return;
  CheckParent(Component);
  if (GetActive() && FParent) RemoveFromParentList();
  AssignParent(nullptr);
  Open();
  Component->Open();
  DoAppendTo(Component);
  AssignParent(Component);
  if (GetActive()) Component->FChildren.push_back(this);
}

void TExcelComponent::Delete() {
  if (!FParent) return;
  FParent->Open();
  DoDelete();
  if (GetActive()) {
    RemoveFromParentList();
    AssignParent(nullptr);
  }
}

void TExcelComponent::Refresh() {
  if (!FParent) return;
  FParent->Open();
  DoRefresh();
}

// ---- Virtual operations -------------------------------------------------------------------------

bool TExcelComponent::DoCheckParent(TExcelComponent*) {
  return true;
}

void TExcelComponent::DoAppendTo(TExcelComponent* Component) {
  if (ComponentState().Contains(csDesigning)) Confirm("Append to " + Component->GetName() + "?");
}

void TExcelComponent::DoDelete() {
  if (ComponentState().Contains(csDesigning)) Confirm("Delete from " + FParent->GetName() + "?");
}

void TExcelComponent::DoRefresh() {}

// ---- Framework hooks ----------------------------------------------------------------------------

void TExcelComponent::Loaded() {
  TComponent::Loaded();
  if (!FStreamedActive) return;
  try {
    Open();
  } catch (const std::exception& E) {
    if (!ComponentState().Contains(csDesigning)) throw;
    Application().HandleException(E);
  }
}

void TExcelComponent::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FParent) {
    // A parent taken out of its form lives on: this component leaves its child list too, or the list
    // would keep it after it is gone. A parent being destroyed has closed its children already (and
    // its list is no more).
    if (!FParent->ComponentState().Contains(csDestroying)) RemoveFromParentList();
    FParent = nullptr;
  }
}

} // namespace officecomp::excel
