// The thread's pending error info on the portable runtime, and the automation exceptions and
// CheckAutoResult read from it.
#include "officecomp/automation/ErrorInfo.h"

#include "ErrorText.h"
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

std::string Narrow(const WideString& w) {
  return Utf16ToUtf8(w);
}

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

ComPtr<IErrorInfo> GetErrorInfo() noexcept {
  return ComPtr<IErrorInfo>::Attach(std::exchange(PendingErrorInfo, nullptr));
}

void OleError(HRESULT hr) {
  if (ComPtr<IErrorInfo> info = GetErrorInfo()) {
    WideString description, source, helpFile;
    std::uint32_t helpContext = 0;
    info->GetDescription(&description);
    GUID kind;
    if (!description.empty() && SUCCEEDED(info->GetGUID(&kind)) && kind == detail::GUID_SystemErrorText)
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

} // namespace officecomp
