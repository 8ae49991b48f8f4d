// The framework's exception classes: the base every layer's errors derive from, the silent abort and
// the conversion error. Messages are UTF-8.
#pragma once

#include <exception>
#include <string>

namespace officecomp {

// The base exception class: a message text and nothing else.
class Exception : public std::exception {
public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

// The silent exception: ends an operation without a message. Hosts and the application's exception
// hook ignore it.
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
};

// Raises EAbort.
[[noreturn]] void Abort();

// A text that does not convert to the wanted value ("'abc' is not a valid integer value").
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

} // namespace officecomp
