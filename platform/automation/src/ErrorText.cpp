// The standard messages of result codes, the error info of a runtime's own text, and the safe-call
// conversion: the same on both runtimes, over each one's SetErrorInfo and GetErrorInfo.
#include "ErrorText.h"

#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/base/SysUtils.h"

#include <exception>
#include <new>

namespace officecomp {

namespace {

struct ErrorMessage {
  HRESULT Code;
  const char* Text;
};
constexpr ErrorMessage ErrorMessages[] = {
#define OFFICECOMP_ERROR_MESSAGE(code, text) {code, text},
#include "ErrorMessages.def"
};

// What raised must not read as success on the calling side: an automation error carrying a success
// code (S_OK, S_FALSE) is reported as the generic safe-call error.
HRESULT FailureCodeOf(const EOleSysError& e) noexcept {
  return FAILED(e.ErrorCode()) ? e.ErrorCode() : E_UNEXPECTED;
}

} // namespace

std::string OleErrorMessage(HRESULT code) {
  for (const ErrorMessage& m : ErrorMessages)
    if (m.Code == code) return m.Text;
  if (std::string system = detail::SystemErrorMessage(code); !system.empty()) return system;
  return "Unknown error 0x" + IntToHex(static_cast<std::uint32_t>(code), 8);
}

EOleSysError::EOleSysError(HRESULT code) : Exception(OleErrorMessage(code)), FErrorCode(code) {}

void SetErrorInfo(const WideString& description, const WideString& source) noexcept {
  try {
    SetErrorInfo(CreateErrorInfo(description, source).Get());
  } catch (...) {
    SetErrorInfo(static_cast<IErrorInfo*>(nullptr));
  }
}

void SetSystemErrorText(const std::string& message) noexcept {
  try {
    SetErrorInfo(CreateErrorInfo(StringToWide(message), {}, detail::GUID_SystemErrorText).Get());
  } catch (...) {
    ClearErrorInfo();
  }
}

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
  if (ComPtr<IErrorInfo> info = GetErrorInfo()) description = ErrorInfoDescription(info.Get());
  if (description.empty()) throw ESafecallException(hr);
  throw ESafecallException(hr, Utf16ToUtf8(description));
}

} // namespace officecomp
