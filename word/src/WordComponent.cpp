// The Word component base: the shared base instantiated with the Word side's traits, and the
// library-wide WordMajorVersion with its version step.
#include "officecomp/word/WordComponent.h"

#include "WordVersion.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/components/ComponentBaseImpl.h"

namespace officecomp::word {

namespace {
std::int32_t GWordMajorVersion = 8; // the library's initial value: constant-initialised, set once
} // namespace

std::int32_t WordMajorVersion() noexcept {
  return GWordMajorVersion;
}

void ApplyWordVersionText(const std::string& Version) noexcept {
  if (Version.empty()) return;
  if (Version[0] == '9') {
    GWordMajorVersion = 9;
  } else if (Version[0] == '1' && Version.size() > 1) {
    // The second character counts whatever it is: "1.5" gives 10 + ('.' - '0') = 8. A lone "1" has no
    // second character and leaves the value.
    GWordMajorVersion = 10 + (Version[1] - '0');
  }
}

void ReadWordMajorVersion(Word::_Application* Application) {
  WideString Version;
  CheckAutoResult(Application->get_Version(&Version));
  ApplyWordVersionText(WideToString(Version));
}

} // namespace officecomp::word

template class officecomp::components::TComponentBase<officecomp::word::TWordComponent,
                                                      officecomp::word::TWordSide>;
