// TComponentBase, the generic base of every automation component of either side: the Active switch,
// the parent tree along which activation cascades upwards and deactivation downwards, the checks and
// their messages, and the design-time confirmations when an active component changes its parent. A
// side derives its own thin base from it (TExcelComponent, TWordComponent), naming itself as Derived
// and its traits as Side:
//
//   struct TFooSide {
//     using Error = EFooError;                       // the side's own exception class
//     static constexpr const char* ClassName = "TFooComponent";
//     static constexpr const char* AboutText = "Version 3.4 ...";
//     static constexpr bool HasLocale = true;        // members take a locale (LocaleID)
//     static constexpr bool HasCheckInactive = true; // the side offers CheckInactive
//     static std::int32_t MajorVersion() noexcept;   // the side's version variable
//   };
//
// The member definitions live in ComponentBaseImpl.h; a side instantiates the base once, explicitly,
// in its own source file.
//
// Failures: the checks raise Side::Error with the messages below; activation failures propagate and
// leave the component inactive; a failing release propagates and leaves the component inactive all
// the same. Handlers may close or destroy any component, this one and its parents included, while an
// event is delivered during any of these operations.
#pragma once

#include "officecomp/framework/Component.h"
#include "officecomp/framework/TypeInfo.h"

#include <exception>
#include <string>
#include <vector>

namespace officecomp::components {

// The About text of the library's components, both sides alike.
inline constexpr const char* LibraryAboutText =
    "Version 3.4 \xE2\x80\x94 officecomp Office automation components, MIT licence";

// The parts every side shares and that need no template.
namespace detail {
// The design-time question of DoAppendTo and DoDelete: anything but Yes ends the operation silently.
void ConfirmAtDesignTime(const std::string& Text);
// Hands the exception being handled to the application's exception hook; nothing the hook raises
// escapes (for destructors and other places that cannot raise).
void ReportCurrentException() noexcept;
std::string InactiveMessage(const std::string& Name);
std::string ActiveMessage(const std::string& Name);
std::string ParentMessage(const std::string& Name);
} // namespace detail

template <class Derived, class Side> class TComponentBase : public TComponent {
public:
  using TSide = Side;
  using TTreeComponent = Derived;

  explicit TComponentBase(TComponent* AOwner);
  // A concrete descendant closes itself in its own destructor (CloseOnDestroy), while its hooks still
  // exist; the base then only leaves its parent's child list and forgets its parent and children.
  ~TComponentBase() override;

  static const TClassInfo& ClassInfo();
  const TClassInfo& GetClassInfo() const override;

  // Published: About (fixed text, never stored) and Active (always stored).
  std::string GetAbout() const;
  void SetAbout(const std::string& Value);
  bool GetActive() const;
  // While the form reader sets properties only remembers Value (Loaded acts on it); otherwise opens or
  // closes. Activation failures propagate; the component then stays inactive.
  void SetActive(bool Value);

  // Declared here, published by the descendants that have a parent.
  Derived* GetParent() const noexcept { return FParent; }
  // Raises Side::Error "Component X can't be the parent" for an unsuitable Value (Parent unchanged);
  // an active component is detached through Delete and re-attached through AppendTo, either of which
  // may end silently with EAbort when a design-time question is answered No.
  void SetParent(Derived* Value);

  // Opens the parents first, then this component; failures propagate and leave it inactive. While
  // this component's own activation is under way (a handler of an event it raised), does nothing.
  // Should a handler destroy, deactivate or re-parent it meanwhile, or deactivate its parent, the
  // activation ends with the component inactive and in no list, keeping nothing it obtained.
  void Open();
  // Closes the active children depth first, then this component. A failing release propagates; the
  // component is inactive afterwards all the same.
  void Close();
  void CreateHandle();
  void FreeHandle();

  // Side::Error "Cannot perform this operation on an inactive <Name> component" when inactive.
  void CheckActive() const;
  // Side::Error "Cannot perform this operation on an active <Name> component" when active.
  void CheckInactive() const requires Side::HasCheckInactive;
  // Side::Error "Component <Name> can't be the parent" when Component is not null and not accepted:
  // refused by DoCheckParent, or this component itself or one of its descendants in the parent tree
  // (the tree would become a cycle).
  void CheckParent(Derived* Component);
  // True when Component may be the parent: DoCheckParent accepts it and it is neither this component
  // nor below it in the parent tree (what CheckParent accepts). Null: as DoCheckParent answers.
  bool TestParent(Derived* Component);

  void AppendTo(Derived* Component);
  void Delete();
  void Refresh();

  // The active children, in the order they became active. Not owned.
  const std::vector<Derived*>& Children() const noexcept { return FChildren; }

protected:
  // The virtual operations, in slot order; descendants append their event dispatchers behind them.
  virtual bool DoCheckParent(Derived* Component);
  virtual bool DoGetActive() const = 0;
  virtual void DoCreateHandle() = 0;
  virtual void DoFreeHandle() = 0;
  virtual void DoAppendTo(Derived* Component);
  virtual void DoDelete();
  virtual void DoRefresh();
  // True for a component that refuses to move while active (its DoAppendTo and DoDelete end in the
  // silent abort): an AppendTo that its DoAppendTo refuses then leaves it where it was, in its old
  // parent's child list with Parent unchanged. The base answers false: what ran before a refused
  // design-time question stays done.
  virtual bool DoRefusesMoves() const { return false; }

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TNotificationInterest NotificationInterest() const noexcept override { return niRemovals; }

  // For the destructors of concrete descendants: Close, with every failure handed to the application's
  // exception hook (a destructor cannot raise). A child that fails to close does not stop the rest:
  // the other children are closed and this component's own release runs all the same.
  void CloseOnDestroy() noexcept;

  // True while this component's DoFreeHandle is under way further up the stack.
  bool Releasing() const noexcept { return FReleasing; }

  // Tells a frame that called out (to Office, to a handler) whether this component still exists when
  // the call returns: a handler may have destroyed it. Create one on the stack before the call.
  class TAliveCheck {
  public:
    explicit TAliveCheck(TComponentBase& Component) noexcept
        : FComponent(Component), FPrevious(Component.FAlive) {
      Component.FAlive = this;
    }
    ~TAliveCheck() {
      if (!FDestroyed) FComponent.FAlive = FPrevious;
    }
    TAliveCheck(const TAliveCheck&) = delete;
    TAliveCheck& operator=(const TAliveCheck&) = delete;
    explicit operator bool() const noexcept { return !FDestroyed; }

  private:
    friend class TComponentBase;
    TComponentBase& FComponent;
    TAliveCheck* FPrevious;
    bool FDestroyed = false;
  };

private:
  static TComponentBase* Base(Derived* Component) noexcept { return Component; }
  bool WouldCycle(Derived* Component) const noexcept;
  void AssignParent(Derived* Value);
  void RemoveFromParentList() noexcept;
  // Closes the active children, each once; false when this component was destroyed meanwhile. With
  // Report, a child's failure goes to the hook and the others are closed all the same.
  bool CloseChildren(bool Report);
  // The body of FreeHandle; with Report (destruction) failures go to the hook.
  void Release(bool Report);

  Derived* FParent = nullptr;
  std::vector<Derived*> FChildren;
  bool FStreamedActive = false;
  bool FReleasing = false;
  TAliveCheck* FAlive = nullptr; // the innermost live check on the stack
  bool FActivating = false;      // CreateHandle's DoCreateHandle is under way
  bool FActivationCancelled = false; // a handler closed or re-parented it meanwhile
};

} // namespace officecomp::components
