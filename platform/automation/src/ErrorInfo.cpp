// The thread's pending error info, the automation exceptions and CheckAutoResult, the standard
// messages of result codes, and the safe-call conversion.
#include "officecomp/automation/ErrorInfo.h"

#include "officecomp/automation/ComObject.h"
#include "officecomp/base/SysUtils.h"

namespace officecomp {

namespace {

class TErrorInfo final : public TComObject<IErrorInfo> {
public:
  TErrorInfo(WideString description, WideString source, const GUID& iid, WideString helpFile,
             std::uint32_t ctx)
      : FDescription(std::move(description)), FSource(std::move(source)), FHelpFile(std::move(helpFile)),
        FGUID(iid), FHelpContext(ctx) {}

  HRESULT OFFICECOMP_STDCALL GetGUID(GUID* p) override { return p ? (*p = FGUID, S_OK) : E_POINTER; }
  HRESULT OFFICECOMP_STDCALL GetSource(WideString* p) override {
    return p ? (*p = FSource, S_OK) : E_POINTER;
  }
  HRESULT OFFICECOMP_STDCALL GetDescription(WideString* p) override {
    return p ? (*p = FDescription, S_OK) : E_POINTER;
  }
  HRESULT OFFICECOMP_STDCALL GetHelpFile(WideString* p) override {
    return p ? (*p = FHelpFile, S_OK) : E_POINTER;
  }
  HRESULT OFFICECOMP_STDCALL GetHelpContext(std::uint32_t* p) override {
    return p ? (*p = FHelpContext, S_OK) : E_POINTER;
  }

private:
  WideString FDescription, FSource, FHelpFile;
  GUID FGUID;
  std::uint32_t FHelpContext;
};

// The pending error info of this thread: a counted reference, released whenever it is replaced or
// taken. Whatever is still pending when a thread ends is left to the process exit (a trivially
// destructible thread_local keeps thread exit free of calls into objects).
thread_local IErrorInfo* PendingErrorInfo = nullptr;

struct ErrorMessage {
  HRESULT Code;
  const char* Text;
};
constexpr ErrorMessage ErrorMessages[] = {
#define OFFICECOMP_ERROR_MESSAGE(code, text) {code, text},
#include "ErrorMessages.def"
};

std::string Narrow(const WideString& w) {
  return Utf16ToUtf8(w);
}

// Marks the error info SetSystemErrorText leaves: the runtime's text, not the object's description.
constexpr GUID GUID_SystemErrorText = MakeGUID("{3E5C2B71-9A4D-4F08-B6E1-7D20C94A15F3}");

} // namespace

WideString ErrorInfoDescription(IErrorInfo* info) {
  WideString text;
  if (info) info->GetDescription(&text);
  return text;
}

WideString ErrorInfoSource(IErrorInfo* info) {
  WideString text;
  if (info) info->GetSource(&text);
  return text;
}

ComPtr<IErrorInfo> CreateErrorInfo(const WideString& description, const WideString& source, const GUID& iid,
                                   const WideString& helpFile, std::uint32_t helpContext) {
  return ComPtr<IErrorInfo>(new TErrorInfo(description, source, iid, helpFile, helpContext));
}

void SetErrorInfo(IErrorInfo* info) noexcept {
  if (info) info->AddRef();
  if (IErrorInfo* old = std::exchange(PendingErrorInfo, info)) old->Release();
}

void SetErrorInfo(const WideString& description, const WideString& source) noexcept {
  try {
    SetErrorInfo(CreateErrorInfo(description, source).Get());
  } catch (...) {
    SetErrorInfo(static_cast<IErrorInfo*>(nullptr));
  }
}

ComPtr<IErrorInfo> GetErrorInfo() noexcept {
  return ComPtr<IErrorInfo>::Attach(std::exchange(PendingErrorInfo, nullptr));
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
    WideString description, source, helpFile;
    std::uint32_t helpContext = 0;
    info->GetDescription(&description);
    GUID kind;
    if (!description.empty() && SUCCEEDED(info->GetGUID(&kind)) && kind == GUID_SystemErrorText)
      throw EOleSysError(Narrow(description), hr);
    if (!description.empty()) {
      info->GetSource(&source);
      info->GetHelpFile(&helpFile);
      info->GetHelpContext(&helpContext);
      throw EOleException(Narrow(description), hr, Narrow(source), Narrow(helpFile), helpContext);
    }
  }
  throw EOleSysError(hr);
}

void CheckAutoResult(HRESULT hr) {
  if (SUCCEEDED(hr)) {
    if (PendingErrorInfo) ClearErrorInfo();
    return;
  }
  OleError(hr);
}

namespace {
// What raised must not read as success on the calling side: an automation error carrying a success
// code (S_OK, S_FALSE) is reported as the generic safe-call error.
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
    if (PendingErrorInfo) ClearErrorInfo();
    return;
  }
  WideString description;
  if (ComPtr<IErrorInfo> info = GetErrorInfo()) info->GetDescription(&description);
  if (description.empty()) throw ESafecallException(hr);
  throw ESafecallException(hr, Narrow(description));
}

} // namespace officecomp
