// formconv end to end: both directions, --to, standard input and output, --help, the exit codes and
// messages of its failures, and what it does to the output path (temporary file, mode, links).
#include "officecomp/framework/FormFile.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace officecomp {
namespace {

#ifdef OFFICECOMP_FORMCONV

namespace fs = std::filesystem;

// Fixture that runs the converter as a separate process and compares the files, streams and exit
// codes it leaves with library results or literal text. A test writes its inputs with File,
// launches the program with Run, and checks the outcome with Read and Names. The directory is made
// before each test and removed after it, so Names lists only what that one test and its runs
// created.
class Formconv : public testing::Test {
protected:
  // The process id keeps test processes running at the same time apart; tests within one process
  // reuse the path in turn, which works because TearDown empties it.
  fs::path FDir = fs::temp_directory_path() / ("formconv_test_" + std::to_string(::getpid()));

  void SetUp() override { fs::create_directories(FDir); }
  void TearDown() override { fs::remove_all(FDir); }

  // The stream is a temporary, closed at the end of its statement, so the content is on disk
  // before the path is returned. Binary mode keeps CR LF as given, and an existing file of that
  // name is overwritten.
  fs::path File(const std::string& name, const std::string& content) {
    fs::path p = FDir / name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  // A file that cannot be opened reads as an empty string, so this alone does not tell a missing
  // file from an empty one.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::string data;
    char buffer[1 << 16];
    // The last, short read fails but still reports its bytes through gcount, so the second
    // condition is what saves the tail: 70000 bytes arrive as 65536 and then 4464, and the next
    // read yields 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      data.append(buffer, static_cast<std::size_t>(in.gcount()));
    return data;
  }
  // Runs formconv with args (a shell command line: redirections allowed); returns the exit code,
  // stderr in *err, stdout in *out when asked for.
  int Run(const std::string& args, std::string* err = nullptr, std::string* out = nullptr) {
    fs::path errFile = FDir / "stderr.txt", outFile = FDir / "stdout.txt";
    std::string cmd = std::string(OFFICECOMP_FORMCONV) + " " + args + " 2>" + errFile.string();
    if (out) cmd += " >" + outFile.string();
#ifdef _WIN32
    int status = std::system(("\"" + cmd + "\"").c_str()); // cmd /c drops the outer quotes
#else
    int status = std::system(cmd.c_str());
#endif
    // The strings are overwritten, not appended to, so one variable can serve several runs and
    // holds only the latest.
    if (err) *err = Read(errFile);
    if (out) *out = Read(outFile);
#ifdef _WIN32
    // Only the messages are normalized: out may carry a conversion, whose bytes, CR LF included,
    // are compared exactly.
    if (err) std::erase(*err, '\r'); // messages end their lines as text does there
#endif
    // The capture files share the directory with the test's own, so they must be gone before Names
    // is called. Removing stdout.txt when it was never made is harmless: fs::remove just returns
    // false.
    fs::remove(errFile);
    fs::remove(outFile);
#ifdef _WIN32
    return status; // the program's exit code
#else
    // On POSIX std::system returns a wait status, not the exit code: exit 3 typically comes back
    // as 768 and has to be unpacked. Anything but a normal exit becomes -1, which equals no code
    // the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  }
  // The names in the test directory, to prove that nothing was left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(FDir))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order; sorting lets callers compare with a fixed,
    // alphabetical list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Written exactly as the converter prints it by default, CR LF included, so the same string serves
// as input and as the expected result of the way back.
const std::string kText = "object F: TF\r\n  Caption = 'Hi'\r\nend\r\n";
const std::string kBad = "object F: TF\n  Left 1\nend\n";

TEST_F(Formconv, ConvertsBothWays) {
  fs::path text = File("a.dfm", kText);
  // Without --to the direction follows from the input: text becomes binary here, and the binary
  // becomes text in the next run.
  ASSERT_EQ(Run(text.string() + " " + (FDir / "a.bin").string()), 0);
  EXPECT_EQ(Read(FDir / "a.bin"), ObjectTextToBinary(kText));
  ASSERT_EQ(Run((FDir / "a.bin").string() + " " + (FDir / "b.dfm").string()), 0);
  EXPECT_EQ(Read(FDir / "b.dfm"), kText);
  ASSERT_EQ(Run("--eol lf " + (FDir / "a.bin").string() + " " + (FDir / "c.dfm").string()), 0);
  EXPECT_EQ(Read(FDir / "c.dfm"), "object F: TF\n  Caption = 'Hi'\nend\n");
  ASSERT_EQ(Run("--to binary --resource " + text.string() + " " + (FDir / "d.res").string()), 0);
  EXPECT_EQ(Read(FDir / "d.res"), WriteFormBinary(ReadFormText(kText), true));
  // Text to text: --to is obeyed even when the input already has that format. This also covers the
  // "--to=value" spelling.
  ASSERT_EQ(Run("--to=text " + text.string() + " " + (FDir / "e.dfm").string()), 0);
  EXPECT_EQ(Read(FDir / "e.dfm"), kText);
}

TEST_F(Formconv, KeepsAPasswordEntryButSaysWhereItIsNeverWhatItHolds) {
  const std::string form = "object Form1: TForm\r\n"
                           "  object Book: TExcelWorkbook\r\n"
                           "    Password = 'hunter2'\r\n"
                           "  end\r\n"
                           "  object Doc: TWordDocument\r\n"
                           "    WritePassword = 'scribe'\r\n"
                           "    PasswordChar = '*'\r\n"
                           "  end\r\n"
                           "end\r\n";
  fs::path text = File("p.dfm", form);
  std::string err;
  ASSERT_EQ(Run(text.string() + " " + (FDir / "p.bin").string(), &err), 0);
  EXPECT_EQ(Read(FDir / "p.bin"), ObjectTextToBinary(form)) << "the entries are kept";
  // One line per entry, in form order, with the full path of owners. PasswordChar has no line, so
  // a name that merely begins with "Password" is not reported.
  const std::string expected = "formconv: warning: " + text.string() +
                               " holds a password in clear (Form1.Book.Password); it is kept as it is\n"
                               "formconv: warning: " +
                               text.string() +
                               " holds a password in clear (Form1.Doc.WritePassword); it is kept as it is\n";
  EXPECT_EQ(err, expected);
  // the other way, from standard input
  std::string out;
  ASSERT_EQ(Run("- - <" + (FDir / "p.bin").string(), &err, &out), 0);
  // The exact match also proves that the warnings went to stderr and did not mix with the
  // converted form.
  EXPECT_EQ(out, form);
  EXPECT_NE(err.find("standard input holds a password in clear (Form1.Book.Password)"), std::string::npos)
      << err;
  for (const std::string& e : {expected, err}) {
    EXPECT_EQ(e.find("hunter2"), std::string::npos);
    EXPECT_EQ(e.find("scribe"), std::string::npos);
  }
  // a form without one says nothing
  ASSERT_EQ(Run(File("a.dfm", kText).string() + " " + (FDir / "a.bin").string(), &err), 0);
  EXPECT_EQ(err, "");
}

TEST_F(Formconv, DashIsStandardInputAndOutput) {
  fs::path text = File("a.dfm", kText);
  std::string out;
  ASSERT_EQ(Run("- - <" + text.string(), nullptr, &out), 0);
  EXPECT_EQ(out, ObjectTextToBinary(kText));
  ASSERT_EQ(Run("--to text --eol lf - " + (FDir / "b.dfm").string() + " <" + (FDir / "a.dfm").string()), 0);
  EXPECT_EQ(Read(FDir / "b.dfm"), "object F: TF\n  Caption = 'Hi'\nend\n");
  // -- ends the options: a file named "-x" is a path then
  File("-x", kText);
  // The final "-" still means standard output after "--".
  ASSERT_EQ(Run("--to text -- " + (FDir / "-x").string() + " -", nullptr, &out), 0);
  EXPECT_EQ(out, kText);
  std::string err;
#ifdef _WIN32
  EXPECT_EQ(Run("- - <NUL", &err), 1);
#else
  // Empty input matches neither format, so it fails as bad content (1), and the message says
  // "standard input" where a path would stand.
  EXPECT_EQ(Run("- - </dev/null", &err), 1);
#endif
  EXPECT_EQ(err, "formconv: standard input: Input is neither a text nor a binary form file\n");
}

TEST_F(Formconv, HelpAndVersionGoToStandardOutput) {
  std::string out, err;
  ASSERT_EQ(Run("--help", &err, &out), 0);
  EXPECT_EQ(err, "");
  // "--  " with its two spaces matches only the entry for the bare "--"; a plain "--" would be
  // found inside any long option.
  for (const char* word : {"--to text|binary", "--eol crlf|lf", "--resource", "--help", "--version", "--  ",
                           "standard input", "0  converted", "1  the input is not a well-formed",
                           "2  bad command line", "3  the input could not be read"})
    EXPECT_NE(out.find(word), std::string::npos) << word;
  ASSERT_EQ(Run("--version", &err, &out), 0);
  EXPECT_TRUE(out.starts_with("formconv ")) << out;
}

TEST_F(Formconv, Failures) {
  struct TCase {
    std::string Args;
    int Exit;
    std::string Message; // the whole of stderr's first line
  };
  fs::path bad = File("bad.dfm", kBad);
  fs::path ok = File("ok.dfm", kText);
  fs::path out = FDir / "out.bin";
  // The exit codes fall into three groups: 1 for content that does not parse, 3 for a path that
  // cannot be read or written, 2 for a bad command line. Building the table also creates the file
  // "short", which is why the final listing includes it.
  const TCase cases[] = {
      {bad.string() + " " + out.string(), 1, "formconv: " + bad.string() + ": Line 2: '=' expected"},
      {File("short", "TPF").string() + " " + out.string(), 1,
       "formconv: " + (FDir / "short").string() + ": Input is neither a text nor a binary form file"},
      {(FDir / "missing.dfm").string() + " " + out.string(), 3,
       "formconv: cannot read " + (FDir / "missing.dfm").string() + ": No such file or directory"},
      {FDir.string() + " " + out.string(), 3, "formconv: cannot read " + FDir.string() + ": Is a directory"},
      {ok.string() + " " + (FDir / "no" / "x.bin").string(), 3,
       "formconv: cannot write " + (FDir / "no" / "x.bin").string() + ": No such file or directory"},
      {ok.string() + " " + FDir.string(), 3, "formconv: cannot write " + FDir.string() + ": Is a directory"},
      {"only-one-path", 2, "formconv: expected INPUT and OUTPUT"},
      {"a b c", 2, "formconv: expected INPUT and OUTPUT"},
      {"--to xml a b", 2, "formconv: unknown value for --to: xml"},
      {"--eol", 2, "formconv: --eol needs a value"},
      {"--bogus a b", 2, "formconv: unknown option --bogus"},
      {"-q a b", 2, "formconv: unknown option -q"},
      {"--resource=yes a b", 2, "formconv: option --resource takes no value"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(Run(c.Args, &err), c.Exit) << c.Args;
    EXPECT_EQ(err.substr(0, err.find('\n')), c.Message) << c.Args;
  }
  // No out.bin and no temporary file: a failed run leaves nothing behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"bad.dfm", "ok.dfm", "short"}));
}

TEST_F(Formconv, ReplacesARegularFileOnlyWithACompleteConversion) {
  fs::path ok = File("ok.dfm", kText), bad = File("bad.dfm", kBad);
  fs::path existing = File("existing.bin", "old");
#ifdef _WIN32
  EXPECT_EQ(Run(bad.string() + " " + existing.string()), 1);
  EXPECT_EQ(Read(existing), "old");
  EXPECT_EQ(Run(ok.string() + " " + existing.string()), 0);
  EXPECT_EQ(Read(existing), ObjectTextToBinary(kText));
  EXPECT_EQ(Names(), (std::vector<std::string>{"bad.dfm", "existing.bin", "ok.dfm"}));
#else
  // A mode set explicitly, so that the check after the conversion shows it was carried over and
  // not left to the umask.
  ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);
  EXPECT_EQ(Run(bad.string() + " " + existing.string()), 1);
  EXPECT_EQ(Read(existing), "old");
  // A link standing at a name the old converter used as its temporary file is left alone.
  fs::path victim = File("victim", "untouched");
  fs::create_symlink(victim, FDir / "existing.bin.formconv-tmp");
  EXPECT_EQ(Run(ok.string() + " " + existing.string()), 0);
  EXPECT_EQ(Read(existing), ObjectTextToBinary(kText));
  EXPECT_EQ(Read(victim), "untouched");
  struct stat st {};
  ASSERT_EQ(::stat(existing.c_str(), &st), 0);
  // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  fs::remove(FDir / "existing.bin.formconv-tmp");
  EXPECT_EQ(Names(), (std::vector<std::string>{"bad.dfm", "existing.bin", "ok.dfm", "victim"}));
#endif
}

TEST_F(Formconv, OutputsThatAreNotRegularFiles) {
  fs::path ok = File("ok.dfm", kText);
#ifdef _WIN32
  // A device is written in place.
  EXPECT_EQ(Run(ok.string() + " NUL"), 0);
  // A file with a second hard link is rewritten in place: both names see the conversion.
  fs::path first = File("first.bin", "old");
  // Replacing first.bin by renaming a new file over it would leave second.bin with "old", so
  // reading through the second name tells the two methods apart.
  fs::create_hard_link(first, FDir / "second.bin");
  EXPECT_EQ(Run(ok.string() + " " + first.string()), 0);
  EXPECT_EQ(Read(FDir / "second.bin"), ObjectTextToBinary(kText));
  EXPECT_EQ(Names(), (std::vector<std::string>{"first.bin", "ok.dfm", "second.bin"}));
#else
  // A symbolic link is refused, and what it points to stays as it was.
  fs::path target = File("target.bin", "old");
  fs::create_symlink(target, FDir / "link.bin");
  std::string err;
  EXPECT_EQ(Run(ok.string() + " " + (FDir / "link.bin").string(), &err), 3);
  EXPECT_NE(err.find("cannot write " + (FDir / "link.bin").string() + ": is a symbolic link"),
            std::string::npos)
      << err;
  // Checks the link itself as well as its target: a run that replaced the link with a regular file
  // would leave "old" intact too.
  EXPECT_TRUE(fs::is_symlink(FDir / "link.bin"));
  EXPECT_EQ(Read(target), "old");
  // A character device is written in place.
  EXPECT_EQ(Run(ok.string() + " /dev/null"), 0);
  // The device must still be a device, not a regular file put in its place.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A file with a second hard link is rewritten in place: both names see the conversion.
  fs::path first = File("first.bin", "old");
  fs::create_hard_link(first, FDir / "second.bin");
  EXPECT_EQ(Run(ok.string() + " " + first.string()), 0);
  EXPECT_EQ(Read(FDir / "second.bin"), ObjectTextToBinary(kText));
  // Two links mean both names still share one file, not two files with equal content.
  EXPECT_EQ(fs::hard_link_count(first), 2u);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"first.bin", "link.bin", "ok.dfm", "second.bin", "target.bin"}));
#endif
}

#endif

} // namespace
} // namespace officecomp
