// TDispInterface<Id>: a typed dispatch interface that has no members of its own yet, identified by its
// interface identifier. Each identifier gives a type of its own, so a library's header can declare such
// an interface in one line (`using _VBProject = TDispInterface<IID__VBProject>;`); an interface that
// gains members becomes a struct of its own deriving IDispatch.
#pragma once

#include "officecomp/automation/Com.h"

namespace officecomp {

template <const GUID& Id> struct TDispInterface : IDispatch {
  static constexpr const GUID& uuid = Id;

protected:
  ~TDispInterface() = default;
};

} // namespace officecomp
