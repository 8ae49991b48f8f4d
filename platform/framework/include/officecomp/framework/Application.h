// The application object with its exception hook, and the pluggable modal services: the message dialog
// (MessageDlg) and the file-open dialog (TOpenDialog). Hosts and tests install their own services; with
// none installed no dialog blocks: MessageDlg answers No and TOpenDialog::Execute reports a cancel.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "officecomp/framework/Set.h"

namespace officecomp {

// ---- Application and its exception hook ---------------------------------------------------------

class TApplication {
public:
  using TExceptionHandler = std::function<void(const std::exception& E)>;

  // Hands E to the installed handler, or, with none installed, to ShowException. EAbort is ignored
  // silently. A handler that raises passes its exception on to the caller.
  void HandleException(const std::exception& E);
  // Writes the message of E (its what() text) and a line end to stderr.
  void ShowException(const std::exception& E) const;

  // Returns the handler that was installed before.
  TExceptionHandler SetOnException(TExceptionHandler Handler);
  const TExceptionHandler& GetOnException() const noexcept { return FOnException; }

private:
  TExceptionHandler FOnException;
};

// The process-wide application object.
TApplication& Application();

// Installs an exception handler for its lifetime and restores the previous one afterwards.
class TExceptionHandlerScope {
public:
  explicit TExceptionHandlerScope(TApplication::TExceptionHandler Handler)
      : FPrevious(Application().SetOnException(std::move(Handler))) {}
  ~TExceptionHandlerScope() { Application().SetOnException(std::move(FPrevious)); }
  TExceptionHandlerScope(const TExceptionHandlerScope&) = delete;
  TExceptionHandlerScope& operator=(const TExceptionHandlerScope&) = delete;

private:
  TApplication::TExceptionHandler FPrevious;
};

// ---- The message dialog ----------------------------------------------------------------------------

enum TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : std::uint8_t {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

using TModalResult = std::int32_t;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

// Shows a modal message and returns the button chosen.
class IDialogService {
public:
  virtual ~IDialogService() = default;
  virtual TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                  std::int32_t HelpCtx) = 0;
};

// Asks through the installed dialog service. With none installed: mrNo when the buttons include mbNo,
// else mrCancel when they include mbCancel, else mrNone.
TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        std::int32_t HelpCtx);

// Installs a service (not owned; null for none) and returns the one installed before.
IDialogService* SetDialogService(IDialogService* Service) noexcept;
IDialogService* GetDialogService() noexcept;

// ---- The file-open dialog ----------------------------------------------------------------------------

enum TOpenOption : std::uint8_t {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofNoChangeDir,
  ofShowHelp,
  ofNoValidate,
  ofAllowMultiSelect,
  ofExtensionDifferent,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofShareAware,
  ofNoReadOnlyReturn,
  ofNoTestFileCreate,
  ofNoNetworkButton,
  ofNoLongNames,
  ofOldStyleDialog,
  ofNoDereferenceLinks,
  ofEnableIncludeNotify,
  ofEnableSizing,
  ofDontAddToRecent,
  ofForceShowHidden,
};
using TOpenOptions = TSet<TOpenOption>;

class TOpenDialog;

// Runs a file-open dialog: reads the dialog's settings, writes back FileName (the full path) and
// returns true when the user confirms; returns false and leaves the dialog unchanged on cancel.
class IOpenDialogService {
public:
  virtual ~IOpenDialogService() = default;
  virtual bool Execute(TOpenDialog& Dialog) = 0;
};

IOpenDialogService* SetOpenDialogService(IOpenDialogService* Service) noexcept;
IOpenDialogService* GetOpenDialogService() noexcept;

class TOpenDialog {
public:
  const std::string& GetFileName() const noexcept { return FFileName; }
  void SetFileName(std::string Value) { FFileName = std::move(Value); }
  const std::string& GetInitialDir() const noexcept { return FInitialDir; }
  void SetInitialDir(std::string Value) { FInitialDir = std::move(Value); }
  // "Description|pattern|Description|pattern".
  const std::string& GetFilter() const noexcept { return FFilter; }
  void SetFilter(std::string Value) { FFilter = std::move(Value); }
  // 1-based index of the selected filter entry.
  std::int32_t GetFilterIndex() const noexcept { return FFilterIndex; }
  void SetFilterIndex(std::int32_t Value) noexcept { FFilterIndex = Value; }
  const std::string& GetTitle() const noexcept { return FTitle; }
  void SetTitle(std::string Value) { FTitle = std::move(Value); }
  // Default: [ofHideReadOnly, ofEnableSizing].
  TOpenOptions GetOptions() const noexcept { return FOptions; }
  void SetOptions(TOpenOptions Value) noexcept { FOptions = Value; }

  // Shows the dialog through the installed service; false (cancelled) when none is installed.
  bool Execute();

private:
  std::string FFileName;
  std::string FInitialDir;
  std::string FFilter;
  std::int32_t FFilterIndex = 1;
  std::string FTitle;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
};

// Installs dialog services for its lifetime (either may be null: none) and restores the previous ones.
class TDialogServiceScope {
public:
  explicit TDialogServiceScope(IDialogService* Messages, IOpenDialogService* OpenDialogs = nullptr) noexcept
      : FMessages(SetDialogService(Messages)), FOpenDialogs(SetOpenDialogService(OpenDialogs)) {}
  ~TDialogServiceScope() {
    SetDialogService(FMessages);
    SetOpenDialogService(FOpenDialogs);
  }
  TDialogServiceScope(const TDialogServiceScope&) = delete;
  TDialogServiceScope& operator=(const TDialogServiceScope&) = delete;

private:
  IDialogService* FMessages;
  IOpenDialogService* FOpenDialogs;
};

} // namespace officecomp
