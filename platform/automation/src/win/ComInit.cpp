// TComInitializer on the system's runtime: a single-threaded apartment for the object's lifetime.
#include "officecomp/automation/ComInit.h"

namespace officecomp {

TComInitializer::TComInitializer() {
  const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (hr == RPC_E_CHANGED_MODE) return; // the thread is in another apartment already
  if (FAILED(hr)) throw EOleSysError(hr);
  FInitialized = true; // S_OK, or S_FALSE when it was initialised before: each call is paired
}

TComInitializer::~TComInitializer() {
  if (FInitialized) ::CoUninitialize();
}

} // namespace officecomp
