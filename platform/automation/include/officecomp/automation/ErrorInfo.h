// Error information and the automation exceptions: the per-thread "last error info" an object sets
// with a failure, EOleSysError / EOleException, CheckAutoResult, the interface-cast error and the
// safe-call conversion that keeps C++ exceptions from crossing an interface.
//
// Error info in this runtime: an object that fails a call may first call SetErrorInfo; the info stays
// pending on the thread until GetErrorInfo takes it (reading clears it, as on the platform). Objects do
// not have to answer ISupportErrorInfo: CheckAutoResult trusts pending info for the failure it checks.
// So that the info is always the failing call's own, the runtime clears it where the system does:
// before every call it makes for a caller (InvokeMember, DispInvoke and the Disp* helpers,
// DispGetIDOfName, object creation), after a connection point has read a sink's failure
// (TConnectionPoint::Fire), and when it is read; CheckAutoResult also drops any pending info when the
// result is a success. Code that calls an interface itself and then CheckAutoResult should clear it
// first (ClearErrorInfo), as the servers' own Invoke does.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <type_traits>

#include "officecomp/automation/Com.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/base/Exception.h"

namespace officecomp {

// ---- Error info object ------------------------------------------------------------------------

#if OFFICECOMP_AUTOMATION_WINDOWS
using ::IErrorInfo; // the system's, whose texts are BSTRs
using ::IID_IErrorInfo;
#else
inline constexpr GUID IID_IErrorInfo = MakeGUID("{1CF2B120-547D-101B-8E65-08002B2BD119}");

struct IErrorInfo : IUnknown {
  static constexpr const GUID& uuid = IID_IErrorInfo;
  virtual HRESULT OFFICECOMP_STDCALL GetGUID(GUID* pGUID) = 0;
  virtual HRESULT OFFICECOMP_STDCALL GetSource(WideString* pSource) = 0;
  virtual HRESULT OFFICECOMP_STDCALL GetDescription(WideString* pDescription) = 0;
  virtual HRESULT OFFICECOMP_STDCALL GetHelpFile(WideString* pHelpFile) = 0;
  virtual HRESULT OFFICECOMP_STDCALL GetHelpContext(std::uint32_t* pHelpContext) = 0;

protected:
  ~IErrorInfo() = default;
};
#endif

// The description and the source an error info object carries (empty for null or when it gives none),
// in WideStrings on both runtimes.
WideString ErrorInfoDescription(IErrorInfo* info);
WideString ErrorInfoSource(IErrorInfo* info);

// Makes a new error info object carrying these texts.
ComPtr<IErrorInfo> CreateErrorInfo(const WideString& description, const WideString& source = {},
                                   const GUID& iid = GUID_NULL, const WideString& helpFile = {},
                                   std::uint32_t helpContext = 0);

// Sets the thread's pending error info (replacing any); null clears it.
void SetErrorInfo(IErrorInfo* info) noexcept;
// Sets a new error info object with these texts as the thread's pending error info. Never raises (if
// the object cannot be made, the pending info is cleared).
void SetErrorInfo(const WideString& description, const WideString& source = {}) noexcept;
// Takes the thread's pending error info and clears it; null when none is pending.
ComPtr<IErrorInfo> GetErrorInfo() noexcept;
// Drops the pending error info.
inline void ClearErrorInfo() noexcept {
  SetErrorInfo(static_cast<IErrorInfo*>(nullptr));
}
// Sets pending error info that CheckAutoResult raises as EOleSysError(message, code), not as an
// EOleException: the runtime's own text of a failure, amended (a failing call's argument position).
void SetSystemErrorText(const std::string& message) noexcept;

// ---- Exceptions -------------------------------------------------------------------------------

// The standard message text of a result code ("Unspecified error" for E_FAIL, "Member not found" for
// DISP_E_MEMBERNOTFOUND ...). A code outside the standard table has the system's message on the
// system's runtime (FormatMessage); one nobody has a text for gives "Unknown error 0x80041234".
std::string OleErrorMessage(HRESULT code);

// A failure code without a description from the object: the message is the code's standard text.
class EOleSysError : public Exception {
public:
  explicit EOleSysError(HRESULT code);
  EOleSysError(std::string message, HRESULT code) : Exception(std::move(message)), FErrorCode(code) {}
  HRESULT ErrorCode() const noexcept { return FErrorCode; }

private:
  HRESULT FErrorCode;
};

// A failure for which the object supplied a description: the message is that description.
class EOleException : public EOleSysError {
public:
  EOleException(std::string description, HRESULT code, std::string source = {}, std::string helpFile = {},
                std::uint32_t helpContext = 0)
      : EOleSysError(std::move(description), code), FSource(std::move(source)),
        FHelpFile(std::move(helpFile)), FHelpContext(helpContext) {}
  const std::string& Source() const noexcept { return FSource; }
  const std::string& HelpFile() const noexcept { return FHelpFile; }
  std::uint32_t HelpContext() const noexcept { return FHelpContext; }

private:
  std::string FSource;
  std::string FHelpFile;
  std::uint32_t FHelpContext;
};

// An interface query that the object does not answer: "Interface not supported".
class EIntfCastError : public Exception {
public:
  EIntfCastError() : Exception("Interface not supported") {}
  using Exception::Exception;
};

// A safe-call method that failed, seen from the calling side: "Exception in safecall method", or the
// description the method left as error info.
class ESafecallException : public Exception {
public:
  explicit ESafecallException(HRESULT code, std::string message = "Exception in safecall method")
      : Exception(std::move(message)), FErrorCode(code) {}
  HRESULT ErrorCode() const noexcept { return FErrorCode; }

private:
  HRESULT FErrorCode;
};

// Success: drops any pending error info and returns. Failure: takes the pending error info; when it
// carries a non-empty description raises EOleException(description, code, source), else EOleSysError
// (with the text SetSystemErrorText left, if that is what is pending).
void CheckAutoResult(HRESULT hr);
inline void OleCheck(HRESULT hr) {
  CheckAutoResult(hr);
}

// Raises the exception CheckAutoResult raises for a failure code (hr must be a failure).
[[noreturn]] void OleError(HRESULT hr);

// ---- Safe-call conversion ---------------------------------------------------------------------

// The result code and error info that an exception caught at an interface boundary becomes:
//   EOleSysError / EOleException  -> its own ErrorCode(), error info = its message (and source);
//                                    a success code there (S_OK, S_FALSE, ...) gives E_UNEXPECTED
//   std::bad_alloc                -> E_OUTOFMEMORY, error info "Out of memory"
//   any other std::exception      -> E_UNEXPECTED (the generic safe-call error), error info = what()
//   anything else                 -> E_UNEXPECTED, error info "Exception in safecall method"
// Call only from inside a catch block.
HRESULT HandleSafeCallException() noexcept;

// Runs f on the implementing side of an interface. f returns void (success gives S_OK) or an HRESULT
// (returned as it is). An exception thrown by f never leaves SafeCall: it becomes a failure result
// with error info as HandleSafeCallException describes.
template <class F> HRESULT SafeCall(F&& f) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      f();
      return S_OK;
    } else {
      return static_cast<HRESULT>(f());
    }
  } catch (...) {
    return HandleSafeCallException();
  }
}

// The calling side of a safe-call method: success returns (dropping pending error info); failure
// raises ESafecallException carrying the code, with the pending error info's description as the
// message when there is one, else "Exception in safecall method".
void SafeCallCheck(HRESULT hr);

} // namespace officecomp
