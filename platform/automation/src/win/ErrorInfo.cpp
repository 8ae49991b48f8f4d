// Error info on the system's (SetErrorInfo, GetErrorInfo, CreateErrorInfo), and the automation
// exceptions and CheckAutoResult read from it.
#include "officecomp/automation/ErrorInfo.h"

#include "../ErrorText.h"
#include "Strings.h"
#include "officecomp/base/SysUtils.h"

namespace officecomp {

// A null info or a failing GetDescription gives an empty string, not an exception. ErrorInfoSource
// follows the same rule.
WideString ErrorInfoDescription(IErrorInfo* info) {
  BSTR text = nullptr;
  if (!info || FAILED(info->GetDescription(&text))) return {};
  return win::TakeBstr(text);
}

WideString ErrorInfoSource(IErrorInfo* info) {
  BSTR text = nullptr;
  if (!info || FAILED(info->GetSource(&text))) return {};
  return win::TakeBstr(text);
}

// Fills a new error object through its writing interface and returns the reading interface of the
// same object. It is not yet the thread's current error; SetErrorInfo does that.
ComPtr<IErrorInfo> CreateErrorInfo(const WideString& description, const WideString& source, const GUID& iid,
                                   const WideString& helpFile, std::uint32_t helpContext) {
  ComPtr<ICreateErrorInfo> create;
  HRESULT hr = ::CreateErrorInfo(create.ReleaseAndGetAddressOf());
  if (FAILED(hr)) throw EOleSysError(hr);
  create->SetDescription(win::OleStr(description));
  create->SetSource(win::OleStr(source));
  create->SetGUID(iid);
  create->SetHelpFile(win::OleStr(helpFile));
  create->SetHelpContext(helpContext);
  ComPtr<IErrorInfo> info = create.As<IErrorInfo>();
  if (!info) throw EOleSysError(E_NOINTERFACE);
  return info;
}

// Makes info the current error object of the calling thread, replacing the earlier one; null
// leaves the thread with none.
void SetErrorInfo(IErrorInfo* info) noexcept {
  ::SetErrorInfo(0, info);
}

ComPtr<IErrorInfo> GetErrorInfo() noexcept {
  IErrorInfo* info = nullptr;
  // With no error object the system answers S_FALSE, which SUCCEEDED would accept, so the test is
  // for S_OK itself. A successful call also takes the object off the thread: a second call in a
  // row returns null.
  if (::GetErrorInfo(0, &info) != S_OK) return {};
  return ComPtr<IErrorInfo>::Attach(info);
}

// Never returns. Text marked as the system's own becomes EOleSysError, any other description
// becomes EOleException with source and help details, and without a description only the code is
// reported.
void OleError(HRESULT hr) {
  if (ComPtr<IErrorInfo> info = GetErrorInfo()) {
    BSTR description = nullptr;
    info->GetDescription(&description);
    const WideString text = win::TakeBstr(description);
    // The GUID tells the two kinds of text apart. If it cannot be read, the description is treated
    // as the object's own and goes to EOleException below.
    GUID kind = GUID_NULL;
    if (!text.empty() && SUCCEEDED(info->GetGUID(&kind)) && IsEqualGUID(kind, detail::GUID_SystemErrorText))
      throw EOleSysError(Utf16ToUtf8(text), hr);
    if (!text.empty()) {
      BSTR source = nullptr, helpFile = nullptr;
      DWORD helpContext = 0;
      info->GetSource(&source);
      info->GetHelpFile(&helpFile);
      info->GetHelpContext(&helpContext);
      const WideString sourceText = win::TakeBstr(source), helpFileText = win::TakeBstr(helpFile);
      throw EOleException(Utf16ToUtf8(text), hr, Utf16ToUtf8(sourceText), Utf16ToUtf8(helpFileText),
                          static_cast<std::uint32_t>(helpContext));
    }
  }
  throw EOleSysError(hr);
}

void CheckAutoResult(HRESULT hr) {
  if (SUCCEEDED(hr)) {
    // A success code such as S_FALSE also passes here. Info left by an earlier call is dropped so
    // that a later failure does not report it.
    ClearErrorInfo();
    return;
  }
  OleError(hr);
}

} // namespace officecomp

namespace officecomp::detail {

std::string SystemErrorMessage(HRESULT code) {
  if (SUCCEEDED(code)) return {}; // the system would read it as a Win32 error number
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and writes its address into the variable,
  // hence the cast of &text and the LocalFree below. IGNORE_INSERTS is needed because no arguments
  // are given for placeholders such as %1. A code the system does not know gives n = 0 and an
  // empty message.
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0,
                                   nullptr);
  WideString message;
  if (n && text) message.assign(reinterpret_cast<const char16_t*>(text), n);
  if (text) ::LocalFree(text);
  // System messages end in a line break: "Access is denied.\r\n" becomes "Access is denied."
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' '))
    message.pop_back();
  return Utf16ToUtf8(message);
}

} // namespace officecomp::detail
