// formconv: converts a form file between the text and the binary format, in the direction the input's
// format implies unless --to says otherwise. `formconv --help` tells the options and the exit codes.
//
// The output is replaced only by a complete conversion: it is written to a temporary file created
// exclusively, with a unique name, in the output's directory, given the existing file's mode and then
// renamed over the output (a file with several hard links is rewritten in place instead). An output
// that is not a regular file is never replaced: a FIFO or a character device is written in place,
// anything else (a symbolic link, a directory) is refused. On Windows the same holds with the system's
// counterparts: a device or pipe is written in place, a reparse point refused, the temporary file is
// created with CREATE_NEW and moved over the output with MoveFileEx, keeping the existing attributes.
#include "officecomp/framework/FormFile.h"
#include "officecomp/tools/FileIO.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef OFFICECOMP_VERSION
#define OFFICECOMP_VERSION "unknown"
#endif

namespace {

using officecomp::TFormFileFormat;

constexpr int kExitConverted = 0;
constexpr int kExitMalformed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitIo = 3;

constexpr std::string_view kUsage = "usage: formconv [OPTION]... INPUT OUTPUT\n";

constexpr std::string_view kHelp =
    "Converts a form file between the text and the binary format. Without --to, text becomes binary\n"
    "and binary (also with a resource header) becomes text.\n"
    "\n"
    "  INPUT, OUTPUT      file paths; - is standard input or standard output\n"
    "  --to text|binary   the format to write, whatever the input's format\n"
    "  --eol crlf|lf      line breaks of text output (default crlf)\n"
    "  --resource         put a resource header before binary output\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "  --                 what follows are paths, even when they start with -\n"
    "\n"
    "The output is replaced only by a complete conversion, keeping the existing file's mode; a file with\n"
    "several hard links is rewritten in place. A FIFO or a character device given as OUTPUT is written\n"
    "in place; a symbolic link or a directory is refused.\n"
    "\n"
    "A Password or WritePassword entry is converted as it is; a warning on standard error names the\n"
    "object and the entry (never the value), as the components never write one.\n"
    "\n"
    "Exit codes:\n"
    "  0  converted\n"
    "  1  the input is not a well-formed form file (the message names the line or offset)\n"
    "  2  bad command line\n"
    "  3  the input could not be read or the output could not be written\n";

int Usage(std::string_view problem) {
  std::cerr << "formconv: " << problem << "\n" << kUsage << "Try 'formconv --help' for more.\n";
  return kExitUsage;
}

// Whether a property holds a password the components keep out of form files (TExcelWorkbook.Password,
// TWordDocument.Password and WritePassword): the last part of its name, in any case.
bool IsPasswordProperty(std::string_view name) {
  if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  auto same = [&](std::string_view word) {
    return std::equal(name.begin(), name.end(), word.begin(), word.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  };
  return same("password") || same("writepassword");
}

// The password entries of a form, as "Form1.Book.Password": the file is the user's, so they are
// converted as they are, but the user is told where they are (never what they hold).
void FindPasswords(const officecomp::TFormObject& object, const std::string& parent,
                   std::vector<std::string>& found) {
  const std::string name = object.Name.empty() ? "<" + object.ClassName + ">" : object.Name;
  const std::string path = parent.empty() ? name : parent + "." + name;
  for (const officecomp::TFormProperty& p : object.Properties)
    if (IsPasswordProperty(p.Name)) found.push_back(path + "." + p.Name);
  for (const officecomp::TFormObject& child : object.Children)
    FindPasswords(child, path, found);
}

} // namespace

int main(int argc, char** argv) {
  std::optional<TFormFileFormat> target;
  std::string_view lineBreak = "\r\n";
  bool resource = false;
  bool optionsEnded = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      paths.emplace_back(arg);
      continue;
    }
    std::string_view name = arg, value;
    bool hasValue = false;
    if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    if (name == "--to" || name == "--eol") {
      if (!hasValue) {
        if (i + 1 >= argc) return Usage(std::string(name) + " needs a value");
        value = argv[++i];
      }
      if (name == "--to" && value == "text")
        target = TFormFileFormat::Text;
      else if (name == "--to" && value == "binary")
        target = TFormFileFormat::Binary;
      else if (name == "--eol" && value == "crlf")
        lineBreak = "\r\n";
      else if (name == "--eol" && value == "lf")
        lineBreak = "\n";
      else
        return Usage("unknown value for " + std::string(name) + ": " + std::string(value));
    } else if (hasValue) {
      return Usage("option " + std::string(name) + " takes no value");
    } else if (arg == "--resource") {
      resource = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "\n" << kHelp;
      return std::cout.flush() ? kExitConverted : kExitIo;
    } else if (arg == "--version") {
      std::cout << "formconv " OFFICECOMP_VERSION "\n";
      return std::cout.flush() ? kExitConverted : kExitIo;
    } else if (arg == "--") {
      optionsEnded = true;
    } else {
      return Usage("unknown option " + std::string(arg));
    }
  }
  if (paths.size() != 2) return Usage("expected INPUT and OUTPUT");
  const std::string& input = paths[0];
  const std::string& output = paths[1];
  const std::string inputName = input == "-" ? "standard input" : input;
  const std::string outputName = output == "-" ? "standard output" : output;

  std::string error;
  std::optional<std::string> data = officecomp::tools::ReadToolInput(input, error);
  if (!data) {
    std::cerr << "formconv: cannot read " << inputName << ": " << error << "\n";
    return kExitIo;
  }
  std::string converted;
  std::vector<std::string> passwords;
  try {
    officecomp::TFormObject root = officecomp::ReadFormFile(*data);
    FindPasswords(root, {}, passwords);
    TFormFileFormat from = officecomp::DetectFormFileFormat(*data);
    TFormFileFormat to =
        target.value_or(from == TFormFileFormat::Text ? TFormFileFormat::Binary : TFormFileFormat::Text);
    converted = to == TFormFileFormat::Text ? officecomp::WriteFormText(root, {lineBreak})
                                            : officecomp::WriteFormBinary(root, resource);
  } catch (const officecomp::Exception& e) {
    std::cerr << "formconv: " << inputName << ": " << e.Message() << "\n";
    return kExitMalformed;
  }
  for (const std::string& entry : passwords)
    std::cerr << "formconv: warning: " << inputName << " holds a password in clear (" << entry
              << "); it is kept as it is\n";
  error = officecomp::tools::WriteToolOutput(output, converted, "formconv");
  if (!error.empty()) {
    std::cerr << "formconv: cannot write " << outputName << ": " << error << "\n";
    return kExitIo;
  }
  return kExitConverted;
}
