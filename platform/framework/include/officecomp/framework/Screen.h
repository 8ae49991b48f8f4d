// The screen object: what the host's display offers the framework, here the names of the installed
// fonts that font-name editors list. A host sets the list it knows; until then a small list of common
// font names stands in.
#pragma once

#include <string>
#include <vector>

namespace officecomp {

class TScreen {
public:
  TScreen();
  // The font names, sorted alphabetically (case-insensitively), each once.
  const std::vector<std::string>& GetFonts() const noexcept { return FFonts; }
  // Replaces the list; the names are sorted and duplicates (compared case-insensitively) dropped.
  void SetFonts(std::vector<std::string> Names);

private:
  std::vector<std::string> FFonts;
};

// The process-wide screen object.
TScreen& Screen();

} // namespace officecomp
