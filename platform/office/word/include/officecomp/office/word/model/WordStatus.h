// What the Word double's model reports when Word refuses an operation: the HRESULT the failure travels
// as (0x800A0000 + Word's error number for Word's own errors) and Word's message text. The server hands
// both on unchanged; nothing here raises.
#pragma once

#include <cstdint>
#include <string>

#include "officecomp/automation/Com.h"

namespace officecomp::office::word::model {

// Word's error numbers for the failures the model reports.
enum class WordErrorNumber : std::int32_t {
  CommandFailed = 4198,     // "Command failed"
  ValueOutOfRange = 4608,   // "Value out of range"
  FileNotFound = 5174,      // the file named to Documents.Open does not exist
  PasswordIncorrect = 5408, // "The password is incorrect. Word cannot open the document."
  FileCorrupted = 5792,     // "The file appears to be corrupted."
  NoSuchMember = 5941,      // "The requested member of the collection does not exist."
};

// The HRESULT of a Word error number.
constexpr HRESULT WordErrorCode(WordErrorNumber n) noexcept {
  return static_cast<HRESULT>(0x800A0000u | static_cast<std::uint32_t>(n));
}

// Success, or a failure with its code and text. Descriptions never contain a password.
class [[nodiscard]] WordStatus {
public:
  WordStatus() = default;
  WordStatus(HRESULT code, std::string description) : FCode(code), FDescription(std::move(description)) {}
  static WordStatus Error(WordErrorNumber n, std::string description) {
    return WordStatus(WordErrorCode(n), std::move(description));
  }
  static WordStatus OutOfRange() { return Error(WordErrorNumber::ValueOutOfRange, "Value out of range"); }
  static WordStatus TypeMismatch() { return WordStatus(DISP_E_TYPEMISMATCH, "Type mismatch"); }

  bool Ok() const noexcept { return SUCCEEDED(FCode); }
  explicit operator bool() const noexcept { return Ok(); }
  HRESULT Code() const noexcept { return FCode; }
  const std::string& Description() const noexcept { return FDescription; }

private:
  HRESULT FCode = S_OK;
  std::string FDescription;
};

} // namespace officecomp::office::word::model
