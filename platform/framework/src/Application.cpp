// The application object's exception hook and the installable modal services.
#include "officecomp/framework/Application.h"

#include <cstdio>
#include <utility>

#include "officecomp/base/Exception.h"

namespace officecomp {

// The dynamic_cast also matches classes derived from EAbort, so those end silently: neither the
// handler nor ShowException hears of them.
void TApplication::HandleException(const std::exception& E) {
  if (dynamic_cast<const EAbort*>(&E)) return;
  if (FOnException) {
    // Called through a copy: the handler may install another one (or none) while it runs.
    const TExceptionHandler handler = FOnException;
    handler(E);
  } else {
    ShowException(E);
  }
}

void TApplication::ShowException(const std::exception& E) const {
  std::fprintf(stderr, "%s\n", E.what());
}

// The swap leaves the previous handler in the by-value parameter, which is returned so that a
// caller can put it back later.
TApplication::TExceptionHandler TApplication::SetOnException(TExceptionHandler Handler) {
  std::swap(FOnException, Handler);
  return Handler;
}

TApplication& Application() {
  static TApplication app;
  return app;
}

namespace {
// A function-local static is ready at the first call, even one made while another file's statics
// are being initialised.
IDialogService*& DialogServiceSlot() noexcept {
  static IDialogService* service = nullptr;
  return service;
}
IOpenDialogService*& OpenDialogServiceSlot() noexcept {
  static IOpenDialogService* service = nullptr;
  return service;
}
} // namespace

// The slot only borrows the pointer: nothing here deletes a service, so the installer keeps it
// alive until it has installed another one or null.
IDialogService* SetDialogService(IDialogService* Service) noexcept {
  return std::exchange(DialogServiceSlot(), Service);
}
IDialogService* GetDialogService() noexcept {
  return DialogServiceSlot();
}

// With no service installed the answer comes from the buttons offered: No first, then Cancel, else
// mrNone. Yes, No and Cancel together give mrNo; OK alone gives mrNone.
TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                        std::int32_t HelpCtx) {
  if (IDialogService* s = DialogServiceSlot()) return s->MessageDlg(Msg, DlgType, Buttons, HelpCtx);
  if (Buttons.Contains(mbNo)) return mrNo;
  if (Buttons.Contains(mbCancel)) return mrCancel;
  return mrNone;
}

IOpenDialogService* SetOpenDialogService(IOpenDialogService* Service) noexcept {
  return std::exchange(OpenDialogServiceSlot(), Service);
}
IOpenDialogService* GetOpenDialogService() noexcept {
  return OpenDialogServiceSlot();
}

bool TOpenDialog::Execute() {
  IOpenDialogService* s = OpenDialogServiceSlot();
  return s && s->Execute(*this);
}

} // namespace officecomp
