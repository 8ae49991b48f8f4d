// TExcelComponent, the abstract base of every Excel component: the Active switch, the parent tree along
// which activation cascades upwards and deactivation downwards, and the design-time confirmations when
// an active component changes its parent. EExcelError is the error every Excel component raises for
// its own failures; ExcelMajorVersion is the major version of the Excel most recently reached.
#pragma once

#include "officecomp/base/Exception.h"
#include "officecomp/framework/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace officecomp::excel {

// An Excel component's own error: a message text only.
class EExcelError : public Exception {
public:
  using Exception::Exception;
};

// The major version of the Excel most recently reached by an application component, shared by the
// whole process. 8 from the start; only an application component's activation changes it (a version
// text beginning with "9" gives 9, "1x" gives 10 + x), and nothing resets it. Members that exist
// from Excel 9 on are used only while it is greater than 8.
std::int32_t ExcelMajorVersion() noexcept;

// The About text of every Excel component.
inline constexpr const char* ExcelAboutText =
    "Version 3.4 \xE2\x80\x94 officecomp Office automation components, MIT licence";

class TExcelComponent : public TComponent {
public:
  explicit TExcelComponent(TComponent* AOwner);
  // A concrete descendant closes itself in its own destructor (CloseOnDestroy), while its hooks still
  // exist; the base then only leaves its parent's child list and forgets its parent.
  ~TExcelComponent() override;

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
  TExcelComponent* GetParent() const noexcept { return FParent; }
  // Raises EExcelError "Component X can't be the parent" for an unsuitable Value (Parent unchanged);
  // an active component is detached through Delete and re-attached through AppendTo, either of which
  // may end silently with EAbort when a design-time question is answered No.
  void SetParent(TExcelComponent* Value);

  // Opens the parents first, then this component; failures propagate and leave it inactive.
  void Open();
  // Closes the active children depth first, then this component. A failing release propagates; the
  // component is inactive afterwards all the same.
  void Close();
  void CreateHandle();
  void FreeHandle();

  // EExcelError "Cannot perform this operation on an inactive <Name> component" when inactive.
  void CheckActive() const;
  // EExcelError "Cannot perform this operation on an active <Name> component" when active.
  void CheckInactive() const;
  // EExcelError "Component <Name> can't be the parent" when Component is not null and not accepted.
  void CheckParent(TExcelComponent* Component);
  bool TestParent(TExcelComponent* Component);

  void AppendTo(TExcelComponent* Component);
  void Delete();
  void Refresh();

  // The active children, in the order they became active. Not owned.
  const std::vector<TExcelComponent*>& Children() const noexcept { return FChildren; }

protected:
  // The virtual operations, in slot order; descendants append their event dispatchers behind them.
  virtual bool DoCheckParent(TExcelComponent* Component);
  virtual bool DoGetActive() const = 0;
  virtual void DoCreateHandle() = 0;
  virtual void DoFreeHandle() = 0;
  virtual void DoAppendTo(TExcelComponent* Component);
  virtual void DoDelete();
  virtual void DoRefresh();

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TNotificationInterest NotificationInterest() const noexcept override { return niRemovals; }

  // For the destructors of concrete descendants: Close, with a failure handed to the application's
  // exception hook (a destructor cannot raise). The release has happened all the same.
  void CloseOnDestroy() noexcept;

private:
  void AssignParent(TExcelComponent* Value);
  void RemoveFromParentList() noexcept;

  TExcelComponent* FParent = nullptr;
  std::vector<TExcelComponent*> FChildren;
  bool FStreamedActive = false;
};

} // namespace officecomp::excel
