// libFuzzer target: arbitrary bytes into the binary form reader; accepted forms must round-trip.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace officecomp;
  TFormObject tree;
  try {
    tree = ReadFormBinary(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const EParserError&) {
    return 0;
  }
  fuzz::CheckRoundTrips(tree);
  return 0;
}
