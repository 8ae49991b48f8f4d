// The automation exceptions and CheckAutoResult on the system's error info (SetErrorInfo,
// GetErrorInfo, CreateErrorInfo), the standard messages of result codes, and the safe-call conversion.
#include "officecomp/automation/ErrorInfo.h"

#include "Strings.h"
#include "officecomp/base/SysUtils.h"

namespace officecomp {

namespace {

struct ErrorMessage {
  HRESULT Code;
  const char* Text;
};
constexpr ErrorMessage ErrorMessages[] = {
#define OFFICECOMP_ERROR_MESSAGE(code, text) {code, text},
#include "../ErrorMessages.def"
};

// Marks the error info SetSystemErrorText leaves: the runtime's text, not the object's description.
constexpr GUID GUID_SystemErrorText = MakeGUID("{3E5C2B71-9A4D-4F08-B6E1-7D20C94A15F3}");

} // namespace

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

void SetErrorInfo(IErrorInfo* info) noexcept {
  ::SetErrorInfo(0, info);
}

void SetErrorInfo(const WideString& description, const WideString& source) noexcept {
  try {
    SetErrorInfo(CreateErrorInfo(description, source).Get());
  } catch (...) {
    SetErrorInfo(static_cast<IErrorInfo*>(nullptr));
  }
}

ComPtr<IErrorInfo> GetErrorInfo() noexcept {
  IErrorInfo* info = nullptr;
  if (::GetErrorInfo(0, &info) != S_OK) return {};
  return ComPtr<IErrorInfo>::Attach(info);
}

std::string OleErrorMessage(HRESULT code) {
  for (const ErrorMessage& m : ErrorMessages)
    if (m.Code == code) return m.Text;
  return "Unknown error 0x" + IntToHex(static_cast<std::uint32_t>(code), 8);
}

EOleSysError::EOleSysError(HRESULT code) : Exception(OleErrorMessage(code)), FErrorCode(code) {}

void SetSystemErrorText(const std::string& message) noexcept {
  try {
    SetErrorInfo(CreateErrorInfo(StringToWide(message), {}, GUID_SystemErrorText).Get());
  } catch (...) {
    ClearErrorInfo();
  }
}

void OleError(HRESULT hr) {
  if (ComPtr<IErrorInfo> info = GetErrorInfo()) {
    BSTR description = nullptr;
    info->GetDescription(&description);
    const WideString text = win::TakeBstr(description);
    GUID kind = GUID_NULL;
    if (!text.empty() && SUCCEEDED(info->GetGUID(&kind)) && IsEqualGUID(kind, GUID_SystemErrorText))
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
    ClearErrorInfo();
    return;
  }
  OleError(hr);
}

namespace {
// A raised automation error always reports a failure, whatever code it carries.
HRESULT FailureCodeOf(const EOleSysError& e) noexcept {
  return FAILED(e.ErrorCode()) ? e.ErrorCode() : E_UNEXPECTED;
}
} // namespace

HRESULT HandleSafeCallException() noexcept {
  try {
    throw;
  } catch (const EOleException& e) {
    SetErrorInfo(StringToWide(e.Message()), StringToWide(e.Source()));
    return FailureCodeOf(e);
  } catch (const EOleSysError& e) {
    SetErrorInfo(StringToWide(e.Message()));
    return FailureCodeOf(e);
  } catch (const std::bad_alloc&) {
    SetErrorInfo(u"Out of memory");
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    SetErrorInfo(StringToWide(e.what()));
    return E_UNEXPECTED;
  } catch (...) {
    SetErrorInfo(u"Exception in safecall method");
    return E_UNEXPECTED;
  }
}

void SafeCallCheck(HRESULT hr) {
  if (SUCCEEDED(hr)) {
    ClearErrorInfo();
    return;
  }
  WideString description;
  if (ComPtr<IErrorInfo> info = GetErrorInfo()) {
    BSTR text = nullptr;
    if (SUCCEEDED(info->GetDescription(&text))) description = win::TakeBstr(text);
  }
  if (description.empty()) throw ESafecallException(hr);
  throw ESafecallException(hr, Utf16ToUtf8(description));
}

} // namespace officecomp
