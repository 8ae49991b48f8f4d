// libFuzzer target: arbitrary bytes into the text form reader; accepted forms must round-trip.
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return officecomp::fuzz::FuzzReader(&officecomp::ReadFormText, data, size);
}
