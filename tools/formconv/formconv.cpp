// formconv: converts a form file between the text and the binary format, in the direction the input's
// format implies unless --to says otherwise.
//
//   formconv [--to text|binary] [--eol crlf|lf] [--resource] INPUT OUTPUT
//
// Exit codes: 0 converted, 1 malformed input, 2 bad command line, 3 input or output could not be
// read or written. A failed conversion leaves the output path as it was.
#include "officecomp/framework/FormFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using officecomp::TFormFileFormat;

constexpr int kExitMalformed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitIo = 3;

int Usage(std::string_view problem) {
  std::cerr << "formconv: " << problem << "\n"
            << "usage: formconv [--to text|binary] [--eol crlf|lf] [--resource] INPUT OUTPUT\n";
  return kExitUsage;
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    data.append(buffer, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) return std::nullopt;
  return data;
}

// Writes through a temporary file next to `path` and renames it into place, so that a failed write
// leaves whatever was at `path` untouched and no partial output behind.
bool WriteFile(const std::string& path, const std::string& data) {
  const std::string temporary = path + ".formconv-tmp";
  bool written = false;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    written = out && out.write(data.data(), static_cast<std::streamsize>(data.size())) && out.flush();
  }
  std::error_code error;
  if (written) {
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
  }
  std::filesystem::remove(temporary, error);
  return false;
}

} // namespace

int main(int argc, char** argv) {
  std::optional<TFormFileFormat> target;
  std::string_view lineBreak = "\r\n";
  bool resource = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--to" || arg == "--eol") {
      if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
      std::string_view value = argv[++i];
      if (arg == "--to" && value == "text")
        target = TFormFileFormat::Text;
      else if (arg == "--to" && value == "binary")
        target = TFormFileFormat::Binary;
      else if (arg == "--eol" && value == "crlf")
        lineBreak = "\r\n";
      else if (arg == "--eol" && value == "lf")
        lineBreak = "\n";
      else
        return Usage("unknown value for " + std::string(arg) + ": " + std::string(value));
    } else if (arg == "--resource") {
      resource = true;
    } else if (arg == "--help" || arg == "-h") {
      Usage("converts a form file between the text and the binary format");
      return 0;
    } else if (arg.starts_with("--")) {
      return Usage("unknown option " + std::string(arg));
    } else {
      paths.emplace_back(arg);
    }
  }
  if (paths.size() != 2) return Usage("expected INPUT and OUTPUT");
  const std::string& input = paths[0];
  const std::string& output = paths[1];

  std::optional<std::string> data = ReadFile(input);
  if (!data) {
    std::cerr << "formconv: cannot read " << input << "\n";
    return kExitIo;
  }
  TFormFileFormat from = officecomp::DetectFormFileFormat(*data);
  TFormFileFormat to =
      target.value_or(from == TFormFileFormat::Text ? TFormFileFormat::Binary : TFormFileFormat::Text);

  std::string converted;
  try {
    officecomp::TFormObject root =
        from == TFormFileFormat::Text ? officecomp::ReadFormText(*data) : officecomp::ReadFormBinary(*data);
    converted = to == TFormFileFormat::Text ? officecomp::WriteFormText(root, {lineBreak})
                                            : officecomp::WriteFormBinary(root, resource);
  } catch (const officecomp::Exception& e) {
    std::cerr << "formconv: " << input << ": " << e.Message() << "\n";
    return kExitMalformed;
  }
  if (!WriteFile(output, converted)) {
    std::cerr << "formconv: cannot write " << output << "\n";
    return kExitIo;
  }
  return 0;
}
