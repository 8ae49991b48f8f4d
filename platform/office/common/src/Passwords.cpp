// What the doubles' journals keep of a password argument.
#include "officecomp/office/common/Passwords.h"

namespace officecomp::office {

std::string PasswordArgumentText(const OleVariant& argument) {
  if (IsEmptyParam(argument)) return "EmptyParam";
  const OleVariant v = argument.Deref();
  std::string text = "Password(";
  if (v.VType() != VT_BSTR) {
    text += "not a string";
  } else {
    // The length counts UTF-16 units, so a character outside the basic plane adds two.
    const std::size_t length = v.ToWideString().size();
    text += length == 0 ? std::string("empty") : "length " + std::to_string(length);
  }
  text += ")";
  return text;
}

void AddPasswordArgument(CallRecord& record, const OleVariant& argument) {
  // An omitted argument is recorded as it came, so the record's values still tell it from a given
  // password.
  if (IsEmptyParam(argument)) {
    record.AddArg(argument);
    return;
  }
  // The shown value is built before the text is moved away; swapping these steps could leave it
  // empty.
  std::string text = PasswordArgumentText(argument);
  OleVariant shown(StringToWide(text));
  record.AddArg(std::move(shown), std::move(text));
}

} // namespace officecomp::office
