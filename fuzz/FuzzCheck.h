// What both form-file fuzz targets check once a reader has accepted an input: the tree goes through
// the binary format unchanged, its text reads back, and from the second text on nothing changes.
#pragma once

#include "officecomp/framework/FormFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace officecomp::fuzz {

[[noreturn]] inline void Broken(const char* what) {
  std::fprintf(stderr, "form-file round trip broken: %s\n", what);
  std::abort();
}

inline void CheckConversions(const TFormObject& tree) {
  // Bytes, not trees, are compared: a NaN is unequal to itself.
  std::string binary = WriteFormBinary(tree);
  if (WriteFormBinary(ReadFormBinary(binary)) != binary) Broken("tree -> binary -> tree");
  if (WriteFormBinary(ReadFormBinary(WriteFormBinary(tree, true))) != binary)
    Broken("tree -> resource -> tree");

  std::string text1 = WriteFormText(tree);
  std::string text2 = WriteFormText(ReadFormText(text1));
  std::string text3 = WriteFormText(ReadFormText(text2));
  if (text3 != text2) Broken("text is not stable after one conversion");
  std::string binary2 = ObjectTextToBinary(text2);
  if (ObjectTextToBinary(ObjectBinaryToText(binary2)) != binary2) Broken("binary is not stable");
}

// Any exception here is a fault too: what a reader accepted, the writers must write and read back.
inline void CheckRoundTrips(const TFormObject& tree) {
  try {
    CheckConversions(tree);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "form-file round trip raised: %s\n", e.what());
    std::abort();
  }
}

// The body of a fuzz target: input the reader refuses is fine, input it accepts must round-trip.
inline int FuzzReader(TFormObject (*read)(std::string_view), const std::uint8_t* data, std::size_t size) {
  TFormObject tree;
  try {
    tree = read(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const EParserError&) {
    return 0;
  }
  CheckRoundTrips(tree);
  return 0;
}

} // namespace officecomp::fuzz
