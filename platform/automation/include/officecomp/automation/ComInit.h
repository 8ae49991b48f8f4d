// TComInitializer: the automation runtime initialised on the calling thread for the object's lifetime,
// for tests, examples and hosts that want it scoped. On the system's runtime it enters a
// single-threaded apartment (CoInitializeEx) and leaves it when destroyed; the portable runtime needs
// no initialisation, so there it does nothing.
//
// Failures: the constructor raises EOleSysError with the system's code when the runtime refuses. A
// thread already in another apartment keeps it (RPC_E_CHANGED_MODE is not a failure here): the runtime
// is usable, and the destructor then leaves it alone.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/ErrorInfo.h"

namespace officecomp {

class TComInitializer {
public:
  TComInitializer();
  TComInitializer(const TComInitializer&) = delete;
  TComInitializer& operator=(const TComInitializer&) = delete;
  ~TComInitializer();

  // True when this object initialised the thread and will uninitialise it.
  bool Initialized() const noexcept { return FInitialized; }

private:
  bool FInitialized = false;
};

} // namespace officecomp
