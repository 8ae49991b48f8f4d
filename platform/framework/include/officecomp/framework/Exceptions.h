// The framework's error classes: component names and ownership, class lookup, property access and the
// form-file reader and writer. All carry a message text only and derive from officecomp::Exception.
#pragma once

#include "officecomp/base/Exception.h"

namespace officecomp {

// An invalid or duplicate component name, a component inserted twice.
class EComponentError : public Exception {
public:
  using Exception::Exception;
};

// A value of the wrong type given to a property, a handler of another signature, a read-only property
// written.
class EPropertyError : public Exception {
public:
  using Exception::Exception;
};

// A component taken as a class it is not (the framework's invalid-cast error).
class EInvalidCast : public Exception {
public:
  using Exception::Exception;
};

// The base of the streaming errors.
class EFilerError : public Exception {
public:
  using Exception::Exception;
};

// A form file that does not fit the classes it names: unknown property, unresolved reference, bad value.
// Messages end with " (line N)" when the line is known.
class EReadError : public EFilerError {
public:
  using EFilerError::EFilerError;
};

// A component that cannot be written (a reference to a component outside any root).
class EWriteError : public EFilerError {
public:
  using EFilerError::EFilerError;
};

// "Class X not found": a class name that is not registered.
class EClassNotFound : public EFilerError {
public:
  using EFilerError::EFilerError;
};

} // namespace officecomp
