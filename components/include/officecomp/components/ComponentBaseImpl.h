// The member definitions of TComponentBase. Included only by the source file of a side, which then
// instantiates the base once: template class components::TComponentBase<TFooComponent, TFooSide>;
#pragma once

#include "officecomp/components/ComponentBase.h"
#include "officecomp/framework/Application.h"

#include <algorithm>
#include <optional>

namespace officecomp::components {

// ---- Construction and destruction ---------------------------------------------------------------

template <class D, class S> TComponentBase<D, S>::TComponentBase(TComponent* AOwner) : TComponent(AOwner) {}

template <class D, class S> TComponentBase<D, S>::~TComponentBase() {
  // Frames further up the stack that called out and are still to return learn that this component
  // is gone and touch nothing of it.
  for (TAliveCheck* Check = FAlive; Check; Check = Check->FPrevious)
    Check->FDestroyed = true;
  FAlive = nullptr;
  // The concrete class has closed already (CloseOnDestroy); what is left is to make sure no list or
  // reference of another component keeps pointing here.
  RemoveFromParentList();
  for (D* Child : FChildren)
    if (Base(Child)->FParent && Base(Base(Child)->FParent) == this) Base(Child)->FParent = nullptr;
  FChildren.clear();
  if (FParent) FParent->RemoveFreeNotification(this);
  FParent = nullptr;
}

template <class D, class S> void TComponentBase<D, S>::CloseOnDestroy() noexcept {
  try {
    if (GetActive()) Release(true);
  } catch (...) {
    detail::ReportCurrentException();
  }
}

// ---- Metadata -----------------------------------------------------------------------------------

template <class D, class S> const TClassInfo& TComponentBase<D, S>::ClassInfo() {
  static const TPropInfo Props[] = {
      Prop<&TComponentBase::GetAbout, &TComponentBase::SetAbout>("About", NotStored),
      Prop<&TComponentBase::GetActive, &TComponentBase::SetActive>("Active"),
  };
  static const TClassInfo Info{S::ClassName, &TComponent::ClassInfo(), nullptr, Props};
  return Info;
}

template <class D, class S> const TClassInfo& TComponentBase<D, S>::GetClassInfo() const {
  return ClassInfo();
}

// ---- Published properties -----------------------------------------------------------------------

template <class D, class S> std::string TComponentBase<D, S>::GetAbout() const {
  return S::AboutText;
}

template <class D, class S> void TComponentBase<D, S>::SetAbout(const std::string&) {}

template <class D, class S> bool TComponentBase<D, S>::GetActive() const {
  return DoGetActive();
}

template <class D, class S> void TComponentBase<D, S>::SetActive(bool Value) {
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

template <class D, class S> void TComponentBase<D, S>::Open() {
  if (!GetActive() && !FActivating) CreateHandle();
}

template <class D, class S> void TComponentBase<D, S>::Close() {
  if (GetActive())
    FreeHandle();
  else if (FActivating)
    FActivationCancelled = true; // the activation under way ends inactive
}

template <class D, class S> void TComponentBase<D, S>::CreateHandle() {
  if (FActivating) return;
  if (FParent) FParent->Open();
  // Office raises events while the object is obtained and configured, and their handlers may do
  // anything to this component: destroy it, close it, give it another parent, close its parent.
  D* const Parent = FParent;
  TAliveCheck Alive(*this);
  FActivating = true;
  FActivationCancelled = false;
  try {
    DoCreateHandle();
  } catch (...) {
    if (Alive) FActivating = false;
    throw;
  }
  if (!Alive) return; // the activation kept nothing (DoCreateHandle's contract)
  FActivating = false;
  if (!GetActive()) return;
  if (FActivationCancelled || FParent != Parent || (Parent && !Parent->GetActive())) {
    // The handler's word stands: the component ends inactive, in no list (with any child a handler
    // activated meanwhile closed first).
    Release(false);
    return;
  }
  if (FParent) Base(FParent)->FChildren.push_back(static_cast<D*>(this));
}

template <class D, class S> void TComponentBase<D, S>::FreeHandle() {
  Release(false);
}

template <class D, class S> bool TComponentBase<D, S>::CloseChildren(bool Report) {
  // Each child takes itself out of the list when it closes, and each is asked once: a child whose own
  // release is under way further up the stack (a handler closed this component while the child was
  // quitting) returns at once and stays listed until its release ends, so asking again would never
  // end. Handlers may destroy any of these components meanwhile, this one included.
  TAliveCheck Alive(*this);
  std::vector<D*> Asked;
  for (;;) {
    D* Next = nullptr;
    for (D* Child : FChildren)
      if (std::find(Asked.begin(), Asked.end(), Child) == Asked.end()) {
        Next = Child;
        break;
      }
    if (!Next) return true;
    Asked.push_back(Next);
    if (Report) {
      try {
        Next->Close();
      } catch (...) {
        detail::ReportCurrentException();
      }
    } else {
      Next->Close(); // a failure stops the loop and leaves this component active
    }
    if (!Alive) return false;
  }
}

template <class D, class S> void TComponentBase<D, S>::Release(bool Report) {
  // A second release while the first one's DoFreeHandle is under way (a handler closing the component
  // while Office quits) would quit again; the first one finishes the job.
  if (FReleasing) return;
  TAliveCheck Alive(*this);
  if (!CloseChildren(Report)) return;
  if (!GetActive()) return; // a handler closed it while its children were closing
  FReleasing = true;
  // DoFreeHandle leaves the component inactive even when it raises; the component then leaves its
  // parent's list all the same, or the parent would keep an inactive child it can never close.
  try {
    DoFreeHandle();
  } catch (...) {
    if (!Alive) return; // destroyed meanwhile: there is nobody left to raise for
    FReleasing = false;
    if (!GetActive()) RemoveFromParentList();
    if (Report) {
      detail::ReportCurrentException();
      return;
    }
    throw;
  }
  if (!Alive) return;
  FReleasing = false;
  if (!GetActive()) RemoveFromParentList();
}

template <class D, class S> void TComponentBase<D, S>::RemoveFromParentList() noexcept {
  if (!FParent) return;
  auto& List = Base(FParent)->FChildren;
  List.erase(std::remove_if(List.begin(), List.end(), [this](D* C) { return Base(C) == this; }), List.end());
}

// ---- Checks -------------------------------------------------------------------------------------

template <class D, class S> void TComponentBase<D, S>::CheckActive() const {
  if (!GetActive()) throw typename S::Error(detail::InactiveMessage(GetName()));
}

template <class D, class S> void TComponentBase<D, S>::CheckInactive() const requires S::HasCheckInactive {
  if (GetActive()) throw typename S::Error(detail::ActiveMessage(GetName()));
}

// A parent that is this component or hangs below it would make the tree a cycle, which Open would
// follow without end.
template <class D, class S> bool TComponentBase<D, S>::WouldCycle(D* Component) const noexcept {
  for (D* P = Component; P; P = Base(P)->FParent)
    if (Base(P) == this) return true;
  return false;
}

template <class D, class S> void TComponentBase<D, S>::CheckParent(D* Component) {
  if (!Component) return;
  if (WouldCycle(Component) || !DoCheckParent(Component))
    throw typename S::Error(detail::ParentMessage(Component->GetName()));
}

// What CheckParent accepts, so that the designer's parent list never offers a component SetParent
// then refuses as a cycle.
template <class D, class S> bool TComponentBase<D, S>::TestParent(D* Component) {
  return !WouldCycle(Component) && DoCheckParent(Component);
}

// ---- The parent tree ----------------------------------------------------------------------------

// Every change of FParent goes through here. The parent is asked to tell this component of its
// destruction, whatever its owner: components of another owner are not told otherwise, and an owner
// that destroys its components does not tell the siblings either (they die with it, but one may die
// after its parent and must not touch it then). A destroyed parent so never stays referenced.
template <class D, class S> void TComponentBase<D, S>::AssignParent(D* Value) {
  if (Value == FParent) return;
  if (FActivating) FActivationCancelled = true; // obtained from the old parent: not kept
  if (FParent) FParent->RemoveFreeNotification(this);
  FParent = Value;
  if (FParent) FParent->FreeNotification(this);
}

template <class D, class S> void TComponentBase<D, S>::SetParent(D* Value) {
  if (Value == FParent) return;
  CheckParent(Value);
  if (GetActive()) Delete();
  if (GetActive()) AppendTo(Value);
  AssignParent(Value);
}

template <class D, class S> void TComponentBase<D, S>::AppendTo(D* Component) {
  if (!Component) return;
  CheckParent(Component);
  D* const Old = FParent;
  const bool Listed = GetActive() && Old;
  if (Listed) RemoveFromParentList();
  AssignParent(nullptr);
  // Opening the new parent may raise events whose handlers destroy the old one.
  std::optional<TAliveCheck> OldAlive;
  if (Listed) OldAlive.emplace(*Base(Old));
  Open();
  Component->Open();
  try {
    DoAppendTo(Component);
  } catch (const EAbort&) {
    // A component that refuses to move goes back where it was, so that its old parent still closes it.
    if (Listed && DoRefusesMoves() && *OldAlive && GetActive() && Old->GetActive() && !FParent) {
      AssignParent(Old);
      Base(Old)->FChildren.push_back(static_cast<D*>(this));
    }
    throw;
  }
  AssignParent(Component);
  if (GetActive()) Base(Component)->FChildren.push_back(static_cast<D*>(this));
}

template <class D, class S> void TComponentBase<D, S>::Delete() {
  if (!FParent) return;
  FParent->Open();
  DoDelete();
  if (GetActive()) {
    RemoveFromParentList();
    AssignParent(nullptr);
  }
}

template <class D, class S> void TComponentBase<D, S>::Refresh() {
  if (!FParent) return;
  FParent->Open();
  DoRefresh();
}

// ---- Virtual operations -------------------------------------------------------------------------

template <class D, class S> bool TComponentBase<D, S>::DoCheckParent(D*) {
  return true;
}

template <class D, class S> void TComponentBase<D, S>::DoAppendTo(D* Component) {
  if (ComponentState().Contains(csDesigning))
    detail::ConfirmAtDesignTime("Append to " + Component->GetName() + "?");
}

template <class D, class S> void TComponentBase<D, S>::DoDelete() {
  if (ComponentState().Contains(csDesigning))
    detail::ConfirmAtDesignTime("Delete from " + FParent->GetName() + "?");
}

template <class D, class S> void TComponentBase<D, S>::DoRefresh() {}

// ---- Framework hooks ----------------------------------------------------------------------------

template <class D, class S> void TComponentBase<D, S>::Loaded() {
  TComponent::Loaded();
  if (!FStreamedActive) return;
  try {
    Open();
  } catch (const std::exception& E) {
    if (!ComponentState().Contains(csDesigning)) throw;
    Application().HandleException(E);
  }
}

template <class D, class S>
void TComponentBase<D, S>::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && FParent && static_cast<TComponent*>(FParent) == AComponent) {
    // A parent taken out of its form lives on: this component leaves its child list too, or the list
    // would keep it after it is gone. A parent being destroyed has closed its children already (and
    // its list is no more).
    if (!FParent->ComponentState().Contains(csDestroying)) RemoveFromParentList();
    FParent = nullptr;
  }
}

} // namespace officecomp::components
