// formconv end to end: both directions, --to, and the exit codes and messages of its failures.
#include "officecomp/framework/FormFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace officecomp {
namespace {

#ifdef OFFICECOMP_FORMCONV

namespace fs = std::filesystem;

class Formconv : public testing::Test {
protected:
  fs::path FDir = fs::temp_directory_path() / ("formconv_test_" + std::to_string(::getpid()));

  void SetUp() override { fs::create_directories(FDir); }
  void TearDown() override { fs::remove_all(FDir); }

  fs::path File(const std::string& name, const std::string& content) {
    fs::path p = FDir / name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string data;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      data.append(buffer, static_cast<std::size_t>(in.gcount()));
    return data;
  }
  // Runs formconv with args; returns the exit code, stderr in *err.
  int Run(const std::string& args, std::string* err = nullptr) {
    fs::path errFile = FDir / "stderr.txt";
    std::string cmd = std::string(OFFICECOMP_FORMCONV) + " " + args + " 2>" + errFile.string();
    int status = std::system(cmd.c_str());
    if (err) *err = Read(errFile);
#ifdef _WIN32
    return status; // the program's exit code
#else
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  }
};

const std::string kText = "object F: TF\r\n  Caption = 'Hi'\r\nend\r\n";

TEST_F(Formconv, ConvertsBothWays) {
  fs::path text = File("a.dfm", kText);
  ASSERT_EQ(Run(text.string() + " " + (FDir / "a.bin").string()), 0);
  EXPECT_EQ(Read(FDir / "a.bin"), ObjectTextToBinary(kText));
  ASSERT_EQ(Run((FDir / "a.bin").string() + " " + (FDir / "b.dfm").string()), 0);
  EXPECT_EQ(Read(FDir / "b.dfm"), kText);
  ASSERT_EQ(Run("--eol lf " + (FDir / "a.bin").string() + " " + (FDir / "c.dfm").string()), 0);
  EXPECT_EQ(Read(FDir / "c.dfm"), "object F: TF\n  Caption = 'Hi'\nend\n");
  ASSERT_EQ(Run("--to binary --resource " + text.string() + " " + (FDir / "d.res").string()), 0);
  EXPECT_EQ(Read(FDir / "d.res"), WriteFormBinary(ReadFormText(kText), true));
  ASSERT_EQ(Run("--to text " + text.string() + " " + (FDir / "e.dfm").string()), 0);
  EXPECT_EQ(Read(FDir / "e.dfm"), kText);
}

TEST_F(Formconv, Failures) {
  struct TCase {
    std::string Args;
    int Exit;
    std::string Message; // contained in stderr
  };
  fs::path bad = File("bad.dfm", "object F: TF\n  Left 1\nend\n");
  fs::path out = FDir / "out.bin";
  const TCase cases[] = {
      {bad.string() + " " + out.string(), 1, "bad.dfm: Line 2: '=' expected"},
      {(FDir / "missing.dfm").string() + " " + out.string(), 3, "cannot read"},
      {File("ok.dfm", kText).string() + " " + (FDir / "no" / "dir" / "x.bin").string(), 3, "cannot write"},
      {"only-one-path", 2, "expected INPUT and OUTPUT"},
      {"--to xml a b", 2, "unknown value for --to: xml"},
      {"--bogus a b", 2, "unknown option --bogus"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(Run(c.Args, &err), c.Exit) << c.Args;
    EXPECT_NE(err.find(c.Message), std::string::npos) << c.Args << ": " << err;
  }
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(Formconv, AFailedWriteLeavesTheOutputPathAsItWas) {
  // An output that cannot be written as a file (here a directory) is reported and stays; nothing
  // else is left next to it.
  fs::path dir = FDir / "taken";
  fs::create_directories(dir);
  std::string err;
  EXPECT_EQ(Run(File("ok.dfm", kText).string() + " " + dir.string(), &err), 3);
  EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_directory(dir));
  // An existing output file is replaced only by a complete conversion.
  fs::path existing = File("existing.bin", "old");
  EXPECT_EQ(Run(File("bad.dfm", "object F: TF\n  Left 1\nend\n").string() + " " + existing.string()), 1);
  EXPECT_EQ(Read(existing), "old");
  EXPECT_EQ(Run((FDir / "ok.dfm").string() + " " + existing.string()), 0);
  EXPECT_EQ(Read(existing), ObjectTextToBinary(kText));
  for (const auto& entry : fs::directory_iterator(FDir))
    EXPECT_EQ(entry.path().string().find(".formconv-tmp"), std::string::npos) << entry.path();
}

#endif

} // namespace
} // namespace officecomp
