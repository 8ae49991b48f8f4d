// The screen object and its font list.
#include "officecomp/framework/Screen.h"

#include "officecomp/base/SysUtils.h"

#include <algorithm>
#include <utility>

namespace officecomp {

TScreen::TScreen() {
  SetFonts({"Arial", "Courier New", "Tahoma", "Times New Roman", "Verdana", "Monospace", "Sans", "Serif"});
}

void TScreen::SetFonts(std::vector<std::string> Names) {
  auto Less = [](const std::string& A, const std::string& B) { return LowerCase(A) < LowerCase(B); };
  std::stable_sort(Names.begin(), Names.end(), Less);
  Names.erase(std::unique(Names.begin(), Names.end(),
                          [](const std::string& A, const std::string& B) { return SameText(A, B); }),
              Names.end());
  FFonts = std::move(Names);
}

TScreen& Screen() {
  static TScreen Instance;
  return Instance;
}

} // namespace officecomp
