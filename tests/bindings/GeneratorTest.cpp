// The identifier generator refuses malformed tables: it names the file and line, exits with 1 and
// writes nothing, so a bad edit of a table stops the build instead of exporting wrong constants.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kLib = "LIBID\tLIBID_T\t{00000000-0000-0000-C000-000000000001}\n";
const char* const kIid = "IID\tIID__T\t{00000000-0000-0000-C000-000000000002}\n";

struct BadTable {
  const char* What;
  std::string Text;
  const char* Message; // expected on stderr after "<file>:"
};

// Each test process works in its own directory, named after its process id, so test programs
// running side by side do not overwrite each other's table, output or stderr.
class GeneratorTest : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() / ("officecomp_bindgen_test_" + std::to_string(::getpid()));
    // A directory left by a killed run with the same process id would otherwise survive, and an
    // old "out" in it would fail the check that a refused table writes nothing.
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }

  // Runs the generator on `table`; returns its exit code and leaves its stderr in FErr.
  int Run(const std::string& table) {
    // The expected messages begin with this file name, so renaming it breaks every case.
    const fs::path tsv = FDir / "t.tsv";
    // The stream is a temporary, closed at the end of this statement, so the table is complete on
    // disk before the generator starts. Binary mode keeps the line ends as plain \n on Windows
    // too.
    std::ofstream(tsv, std::ios::binary) << table;
    // The quotes keep paths with spaces in one argument. The T is the library name, which returns
    // in the output as TIds.h, TCreators.h and CoT.
    const std::string cmd = std::string("\"") + OFFICECOMP_BINDGEN + "\" T \"" + tsv.string() + "\" \"" +
                            (FDir / "out").string() + "\" 2>\"" + (FDir / "err").string() + "\"";
#ifdef _WIN32
    const int status = std::system(("\"" + cmd + "\"").c_str()); // cmd /c drops the outer quotes
#else
    const int status = std::system(cmd.c_str());
#endif
    // The redirection truncates the file on each run, so FErr holds the messages of the latest run
    // only.
    std::ifstream err(FDir / "err");
    std::stringstream s;
    s << err.rdbuf();
    FErr = s.str();
#ifdef _WIN32
    return status; // the program's exit code
#else
    // The exit code can be read only after a normal exit. A generator killed by a signal gives -1,
    // which equals neither the 0 nor the 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  }

  fs::path FDir;
  std::string FErr;
};

TEST_F(GeneratorTest, MalformedTablesAreRefusedWithFileAndLine) {
  const BadTable cases[] = {
      {"unknown kind", std::string(kLib) + "IFACE\tIFACE_X\t{00000000-0000-0000-C000-000000000003}\n",
       "t.tsv:2: unknown kind 'IFACE'"},
      {"name without its kind's prefix",
       std::string(kLib) + "IID\tDIID_X\t{00000000-0000-0000-C000-000000000003}\n",
       "t.tsv:2: name 'DIID_X' is not IID_ followed by an identifier"},
      {"lower-case GUID", std::string(kLib) + "IID\tIID_X\t{0000000a-0000-0000-C000-000000000003}\n",
       "t.tsv:2: '{0000000a-0000-0000-C000-000000000003}' is not an upper-case GUID in braces"},
      {"GUID repeats", std::string(kLib) + kIid + "IID\tIID_X\t{00000000-0000-0000-C000-000000000002}\n",
       "t.tsv:3: GUID {00000000-0000-0000-C000-000000000002} repeats"},
      {"name repeats", std::string(kLib) + kIid + "IID\tIID__T\t{00000000-0000-0000-C000-000000000003}\n",
       "t.tsv:3: name IID__T repeats"},
      {"class without default interface",
       std::string(kLib) + "CLASS\tCLASS_T\t{00000000-0000-0000-C000-000000000003}\n",
       "t.tsv:2: CLASS row needs 4 fields, has 3"},
      {"default interface not in the table",
       std::string(kLib) + kIid + "CLASS\tCLASS_T\t{00000000-0000-0000-C000-000000000003}\t_Other\n",
       "t.tsv:3: default interface _Other of CLASS_T has no IID_ or DIID_ row"},
      {"no library row", kIid, "t.tsv: needs exactly one LIBID row, has 0"},
  };
  for (const BadTable& c : cases) {
    SCOPED_TRACE(c.What);
    // Exactly 1 is asked for, since a shell that cannot find the program also returns a nonzero
    // code.
    EXPECT_EQ(Run(c.Text), 1);
    EXPECT_NE(FErr.find(c.Message), std::string::npos) << FErr;
    // The cases share one directory that is not emptied between them, so a case that does write
    // makes the later ones fail here too; the first failure is the one to look at.
    EXPECT_FALSE(fs::exists(FDir / "out")) << "a refused table must not write anything";
  }
}

TEST_F(GeneratorTest, WellFormedTableGivesHeadersAndSources) {
  // The default interface _T is found through the row IID__T, which is IID_ followed by _T.
  ASSERT_EQ(Run(std::string(kLib) + kIid + "CLASS\tCLASS_T\t{00000000-0000-0000-C000-000000000003}\t_T\n"), 0)
      << FErr;
  for (const char* f : {"include/officecomp/bindings/TIds.h", "include/officecomp/bindings/TCreators.h",
                        "TIds.cpp", "TCreators.cpp"})
    EXPECT_TRUE(fs::exists(FDir / "out" / f)) << f;
  std::ifstream creators(FDir / "out/include/officecomp/bindings/TCreators.h");
  std::stringstream s;
  s << creators.rdbuf();
  EXPECT_NE(s.str().find("struct CoT final : CoClass<CLASS_T, _T> {};"), std::string::npos);
}

} // namespace
