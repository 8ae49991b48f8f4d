// The conformance corpus (forms/ in the conformance folder): every file reads; designer-written files
// come back byte-identical from text -> binary -> text; converting any result once more changes nothing.
#include "officecomp/framework/FormFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>

namespace officecomp {
namespace {

namespace fs = std::filesystem;

// .dfm files of the corpus that another framework's writer produced (closing ')' and '}' on lines of
// their own, blanks after '<' and 'end'), so the designer's layout cannot reproduce them byte for byte.
const std::set<std::string> kNotDesignerWritten = {"20-doublecmd-SynUniDesigner.dfm"};

// Empty when no conformance folder is given.
fs::path CorpusDir() {
  if (std::string_view(OFFICECOMP_CONFORMANCE_DIR).empty()) return {};
  return fs::path(OFFICECOMP_CONFORMANCE_DIR) / "forms";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    data.append(buffer, static_cast<std::size_t>(in.gcount()));
  return data;
}

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  if (CorpusDir().empty() || !fs::is_directory(CorpusDir())) return files;
  for (const auto& entry : fs::directory_iterator(CorpusDir())) {
    auto ext = entry.path().extension();
    if (ext == ".dfm" || ext == ".lfm") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class FormCorpus : public testing::TestWithParam<fs::path> {};

TEST_P(FormCorpus, ReadsAndConvertsStably) {
  const fs::path& path = GetParam();
  const std::string text = ReadFile(path);
  TFormTextOptions options;
  options.LineBreak = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";

  std::string binary, textAgain;
  ASSERT_NO_THROW(binary = ObjectTextToBinary(text));
  EXPECT_EQ(DetectFormFileFormat(binary), TFormFileFormat::Binary);
  ASSERT_NO_THROW(textAgain = ObjectBinaryToText(binary, options));

  const std::string name = path.filename().string();
  if (path.extension() == ".dfm" && !kNotDesignerWritten.contains(name)) {
    EXPECT_TRUE(textAgain == text) << name << " does not come back byte-identical";
  }
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(textAgain), options), textAgain) << name;
  EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(binary, options)), binary) << name;
  EXPECT_EQ(WriteFormBinary(ReadFormBinary(binary)), binary) << name;
}

INSTANTIATE_TEST_SUITE_P(Files, FormCorpus, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<fs::path>& row) {
                           std::string n = row.param.stem().string().substr(0, 2) + "_" +
                                           row.param.extension().string().substr(1);
                           return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FormCorpus);

TEST(FormCorpusPresence, SkipsWhenAbsent) {
  if (CorpusDir().empty()) GTEST_SKIP() << "no conformance folder given (OFFICECOMP_CONFORMANCE_DIR)";
  if (!fs::is_directory(CorpusDir())) GTEST_SKIP() << "no corpus at " << CorpusDir();
  EXPECT_FALSE(CorpusFiles().empty());
}

} // namespace
} // namespace officecomp
