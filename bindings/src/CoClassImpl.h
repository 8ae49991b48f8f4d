// The creator classes' one implementation, instantiated per class by the generated <Library>Creators.cpp.
#pragma once

#include "officecomp/automation/ClassRegistry.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/CoClass.h"

namespace officecomp {

// `created` holds the reference creation gave us. It is released when these return and also when the
// query raises, so an object refused for lacking the default interface is gone before the error leaves.

template <const CLSID& ClassIdentifier, class DefaultInterface>
ComPtr<DefaultInterface> CoClass<ClassIdentifier, DefaultInterface>::Create() {
  ComPtr<IUnknown> created = CreateComObject(ClassIdentifier);
  return IntfCast<DefaultInterface>(created.Get());
}

template <const CLSID& ClassIdentifier, class DefaultInterface>
ComPtr<DefaultInterface>
CoClass<ClassIdentifier, DefaultInterface>::CreateRemote(const std::string& MachineName) {
  ComPtr<IUnknown> created = CreateRemoteComObject(StringToWide(MachineName), ClassIdentifier);
  return IntfCast<DefaultInterface>(created.Get());
}

} // namespace officecomp
