// Sinks advised to proxies of objects in other processes, and their release when the other process is
// gone (see RemoteSinks.h).
#include "../RemoteSinks.h"

#include <algorithm>
#include <vector>

namespace officecomp::detail {

namespace {

struct AdvisedSink {
  const void* Source; // the source's identity, compared only
  IID Iid;
  std::uint32_t Cookie;
  ComPtr<IUnknown> Sink;
};

std::vector<AdvisedSink>& Advised() {
  static std::vector<AdvisedSink> sinks;
  return sinks;
}

const void* IdentityOf(IUnknown* p) noexcept {
  ComPtr<IUnknown> identity;
  if (!p || FAILED(p->QueryInterface(IID_IUnknown, identity.ReleaseAndGetVoidAddressOf()))) return p;
  return identity.Get();
}

// A proxy answers IClientSecurity; an object of this process does not.
bool IsProxy(IUnknown* p) noexcept {
  ComPtr<IUnknown> security;
  return p && SUCCEEDED(p->QueryInterface(IID_IClientSecurity, security.ReleaseAndGetVoidAddressOf())) &&
         security;
}

} // namespace

void NoteAdvisedSink(IUnknown* source, const IID& iid, std::uint32_t cookie, IUnknown* sink) noexcept {
  if (!sink || !IsProxy(source)) return;
  try {
    const void* key = IdentityOf(source);
    auto& sinks = Advised();
    std::erase_if(sinks, [&](const AdvisedSink& s) {
      return s.Source == key && IsEqualGUID(s.Iid, iid) && s.Cookie == cookie;
    });
    sinks.push_back(AdvisedSink{key, iid, cookie, ComPtr<IUnknown>(sink)});
  } catch (...) {
    // Not kept: the sink then lives as long as the system holds it.
  }
}

void NoteUnadvised(IUnknown* source, const IID& iid, std::uint32_t cookie, bool succeeded) noexcept {
  auto& sinks = Advised();
  const void* key = IdentityOf(source);
  const auto it = std::find_if(sinks.begin(), sinks.end(), [&](const AdvisedSink& s) {
    return s.Source == key && IsEqualGUID(s.Iid, iid) && s.Cookie == cookie;
  });
  if (it == sinks.end()) return;
  ComPtr<IUnknown> sink = std::move(it->Sink);
  sinks.erase(it);
  // The other side could not be told: what the system holds for it would never be released.
  if (!succeeded) ::CoDisconnectObject(sink.Get(), 0);
}

} // namespace officecomp::detail
