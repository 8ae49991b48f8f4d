// Input and output of the command-line tools: "-" is standard input or output; an output file is
// replaced only by a complete write (see FileIO.cpp for how each kind of path is treated).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace officecomp::tools {

// The whole input; none, with the system's reason in Error, when it cannot be read.
std::optional<std::string> ReadToolInput(const std::string& Path, std::string& Error);
// Writes Data to Path through a temporary file named after Tool in the same directory (a FIFO or
// character device in place). Returns the system's reason on failure, empty on success; nothing is
// left behind on failure and the old file stays as it was.
std::string WriteToolOutput(const std::string& Path, const std::string& Data, std::string_view Tool);

} // namespace officecomp::tools
