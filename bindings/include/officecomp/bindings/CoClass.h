// The common part of the creator classes Co<Class>: create an object of a class on this machine or on a
// named one and return it as the class's default interface.
#pragma once

#include "officecomp/automation/Com.h"

#include <string>

namespace officecomp {

// The creator of class ClassIdentifier whose default interface is DefaultInterface (the type that carries
// the interface's identifier as its uuid). Co<Class> derives from it and adds nothing; it has no
// instances and no state.
//
// Create() makes the object through the runtime's CreateComObject, CreateRemote(MachineName) through
// CreateRemoteComObject with the UTF-8 machine name as a WideString (an empty name is passed on as it
// is); both then query the object for the default interface and return that reference only, having
// released the reference creation gave them.
//
// By ProgID: CreateOleObject(u"Excel.Application") (officecomp/automation/ClassRegistry.h) creates
// the class a ProgID names, as IDispatch; ProgIDToClassID gives the class identifier, which a creator's
// ClassId can be compared with. On the system's runtime the registry resolves the name
// (CLSIDFromProgID), on the portable runtime the table RegisterProgID fills; an unknown name raises
// EOleSysError(CO_E_CLASSSTRING, "Invalid class string").
//
// Failures pass through unchanged: creation raises EOleSysError with the runtime's code (class not
// registered, server not startable, machine unknown or unreachable, access refused); an object without
// the default interface raises EIntfCastError, after the object has been released. Nothing is returned
// and no reference is kept on any failure.
template <const CLSID& ClassIdentifier, class DefaultInterface> class CoClass {
public:
  using Interface = DefaultInterface;
  static constexpr const CLSID& ClassId = ClassIdentifier;

  CoClass() = delete;

  static ComPtr<DefaultInterface> Create();
  static ComPtr<DefaultInterface> CreateRemote(const std::string& MachineName);
};

} // namespace officecomp
