// The Word side's Register: its three tables (WordRegistration.def) as the designer's calls.
#include "officecomp/design/word/WordRegister.h"

#include "officecomp/design/word/WordEditors.h"
#include "officecomp/designer/Registry.h"
#include "officecomp/word/WordApplication.h"
#include "officecomp/word/WordDocument.h"
#include "officecomp/word/WordRange.h"

#include <cstdint>

namespace officecomp::word::design {

void Register() {
  // The property types as the tables name them.
  using Integer = std::int32_t;
  using Byte = std::uint8_t;
  using Double = double;
#include "officecomp/designer/rows/RegisterTables.h"
#include "WordRegistration.def"
}

const TDesignPackage& WordDesignPackage() {
  static const TDesignPackage Package{"officecomp Word", {&Register}};
  return Package;
}

} // namespace officecomp::word::design
