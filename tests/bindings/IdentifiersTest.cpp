// The exported identifiers against the published tables: counts per kind and library, every row's name
// and value, and the identifiers the components rely on, checked through the constants themselves.
#include "officecomp/bindings/Bindings.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using namespace officecomp;

// One row per library drives both the count test and the row-by-row test, and LibraryNamed looks
// rows up by Name. A further library needs a row here and a new total in the count test.
struct Library {
  std::string_view Name;
  // Held as a function pointer, so a library's list is fetched when a test asks for it and not
  // while this table is initialised.
  std::span<const IdentifierEntry> (*Entries)() noexcept;
  const char* Table; // the published table in the conformance folder's typelibs/
  // Expected entries per kind. All four are int and filled by position, so swapped numbers compile
  // and show up only as failing counts.
  int Libid, Iid, Diid, Class;
};

// Counts as the libraries publish them.
const Library kLibraries[] = {
    {"Excel", &Excel::Identifiers, "excel.tsv", 1, 387, 354, 7},
    {"Word", &Word::Identifiers, "word.tsv", 1, 368, 7, 7},
    {"Office", &Office::Identifiers, "office.tsv", 1, 250, 7, 8},
    {"Vbide", &Vbide::Identifiers, "vbide.tsv", 1, 32, 5, 17},
};

// The reference points into kLibraries and stays valid for the whole run. Names are compared
// exactly, case included.
const Library& LibraryNamed(std::string_view name) {
  for (const Library& l : kLibraries)
    if (l.Name == name) return l;
  // A reference cannot stand for "not found", so an unknown prefix throws, and GoogleTest reports
  // that as a failure of the calling test.
  throw std::invalid_argument(std::string(name));
}

// These texts are compared with the first column of the published tables, so they must keep the
// tables' spelling and case.
const char* KindText(IdentifierKind k) {
  switch (k) {
  case IdentifierKind::Libid: return "LIBID";
  case IdentifierKind::Iid: return "IID";
  case IdentifierKind::Diid: return "DIID";
  case IdentifierKind::Class: return "CLASS";
  }
  // Reached only by a value outside the four kinds; the comparison with the table's column then
  // fails visibly.
  return "?";
}

TEST(Identifiers, CountsPerKindAreThoseOfThePublishedLibraries) {
  std::size_t total = 0;
  for (const Library& lib : kLibraries) {
    // Indexing inserts a zero for a kind that never occurred, so a missing kind is reported as 0
    // against the expected count.
    std::map<IdentifierKind, int> n;
    for (const IdentifierEntry& e : lib.Entries())
      ++n[e.Kind];
    EXPECT_EQ(n[IdentifierKind::Libid], lib.Libid) << lib.Name;
    EXPECT_EQ(n[IdentifierKind::Iid], lib.Iid) << lib.Name;
    EXPECT_EQ(n[IdentifierKind::Diid], lib.Diid) << lib.Name;
    EXPECT_EQ(n[IdentifierKind::Class], lib.Class) << lib.Name;
    total += lib.Entries().size();
  }
  // The four libraries add up as 749 + 383 + 266 + 55 = 1453. An entry of some other kind is
  // compared by none of the checks above and would show only in this total.
  EXPECT_EQ(total, 1453u);
}

// Row for row against the published tables (not the project's copy of them), so a stale copy or a
// generator that drops, renames or garbles a row shows here. Skipped where the tables are absent (a
// clone of the repository alone, or no folder given).
TEST(Identifiers, EveryPublishedRowIsExportedWithItsNameAndValue) {
  if (std::string_view(OFFICECOMP_CONFORMANCE_DIR).empty())
    GTEST_SKIP() << "no conformance folder given (OFFICECOMP_CONFORMANCE_DIR)";
  const std::filesystem::path tables = std::filesystem::path(OFFICECOMP_CONFORMANCE_DIR) / "typelibs";
  if (!std::filesystem::is_directory(tables)) GTEST_SKIP() << "no published tables at " << tables;
  for (const Library& lib : kLibraries) {
    std::ifstream in(tables / lib.Table);
    // Once the folder exists, a table that cannot be opened is a failure and not a reason to skip.
    ASSERT_TRUE(in) << lib.Table;
    const auto entries = lib.Entries();
    // Counts the non-empty lines read so far, which is also the index of the export each one is
    // compared with.
    std::size_t i = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      std::vector<std::string> f;
      std::stringstream s(line);
      for (std::string field; std::getline(s, field, '\t');)
        f.push_back(field);
      // Splitting "a\tb\tc\t" gives three fields, because getline yields nothing after a final
      // tab. Resizing adds the empty fourth, for rows without a default interface, and makes f[0]
      // to f[3] valid on short lines.
      f.resize(4);
      // Must come before the indexing below: it ends the test instead of reading past the exported
      // list.
      ASSERT_LT(i, entries.size()) << lib.Name << ": more published rows than exported constants";
      const IdentifierEntry& e = entries[i++];
      // Rows are matched by position, not by name, so one dropped or moved row makes the later
      // ones fail too; the first failure is the one to look at.
      EXPECT_EQ(KindText(e.Kind), f[0]) << line;
      EXPECT_EQ(e.Name, f[1]) << line;
      EXPECT_EQ(GUIDToString(*e.Value), f[2]) << line;
      EXPECT_EQ(e.DefaultInterface, f[3]) << line;
    }
    // The loop notices only surplus published rows; exports left over after the last line are
    // caught here.
    EXPECT_EQ(i, entries.size()) << lib.Name << ": more exported constants than published rows";
  }
}

// Holds the address of the exported constant as well as its expected value, so the test can check
// what the constant contains and that the library's list points at that very object.
struct Listed {
  const char* Name; // Namespace::Constant
  const GUID* Constant;
  GUID Value;
};

// The library identifiers and the identifiers the components use, with their published values.
const Listed kListed[] = {
    {"Excel::LIBID_Excel", &Excel::LIBID_Excel, MakeGUID("{00020813-0000-0000-C000-000000000046}")},
    {"Word::LIBID_Word", &Word::LIBID_Word, MakeGUID("{00020905-0000-0000-C000-000000000046}")},
    {"Office::LIBID_Office", &Office::LIBID_Office, MakeGUID("{2DF8D04C-5BFA-101B-BDE5-00AA0044DE52}")},
    {"Vbide::LIBID_VBIDE", &Vbide::LIBID_VBIDE, MakeGUID("{0002E157-0000-0000-C000-000000000046}")},
    {"Excel::IID__Application", &Excel::IID__Application, MakeGUID("{000208D5-0000-0000-C000-000000000046}")},
    {"Excel::IID__Workbook", &Excel::IID__Workbook, MakeGUID("{000208DA-0000-0000-C000-000000000046}")},
    {"Excel::IID__Worksheet", &Excel::IID__Worksheet, MakeGUID("{000208D8-0000-0000-C000-000000000046}")},
    {"Excel::IID__Chart", &Excel::IID__Chart, MakeGUID("{000208D6-0000-0000-C000-000000000046}")},
    {"Excel::DIID_ExcelRange", &Excel::DIID_ExcelRange, MakeGUID("{00020846-0000-0000-C000-000000000046}")},
    {"Excel::DIID_Window", &Excel::DIID_Window, MakeGUID("{00020893-0000-0000-C000-000000000046}")},
    {"Excel::DIID_Hyperlink", &Excel::DIID_Hyperlink, MakeGUID("{00024431-0000-0000-C000-000000000046}")},
    {"Excel::DIID_AppEvents", &Excel::DIID_AppEvents, MakeGUID("{00024413-0000-0000-C000-000000000046}")},
    {"Excel::DIID_WorkbookEvents", &Excel::DIID_WorkbookEvents,
     MakeGUID("{00024412-0000-0000-C000-000000000046}")},
    {"Excel::DIID_DocEvents", &Excel::DIID_DocEvents, MakeGUID("{00024411-0000-0000-C000-000000000046}")},
    {"Excel::DIID_ChartEvents", &Excel::DIID_ChartEvents, MakeGUID("{0002440F-0000-0000-C000-000000000046}")},
    {"Word::IID__Application", &Word::IID__Application, MakeGUID("{00020970-0000-0000-C000-000000000046}")},
    {"Word::IID__Document", &Word::IID__Document, MakeGUID("{0002096B-0000-0000-C000-000000000046}")},
    {"Word::IID_Window", &Word::IID_Window, MakeGUID("{00020962-0000-0000-C000-000000000046}")},
    {"Word::IID_WordSelection", &Word::IID_WordSelection, MakeGUID("{00020975-0000-0000-C000-000000000046}")},
    {"Word::DIID_ApplicationEvents", &Word::DIID_ApplicationEvents,
     MakeGUID("{000209F7-0000-0000-C000-000000000046}")},
    {"Word::DIID_ApplicationEvents2", &Word::DIID_ApplicationEvents2,
     MakeGUID("{000209FE-0000-0000-C000-000000000046}")},
    {"Word::DIID_DocumentEvents", &Word::DIID_DocumentEvents,
     MakeGUID("{000209F6-0000-0000-C000-000000000046}")},
};

TEST(Identifiers, ListedIdentifiersHaveTheirPublishedValues) {
  for (const Listed& l : kListed) {
    const std::string_view name = l.Name;
    // For "Excel::IID__Workbook" sep is 5: the first five characters name the library, and the
    // text from position 7 is the constant's name in its list.
    const std::size_t sep = name.find("::");
    EXPECT_EQ(*l.Constant, l.Value) << name;
    // The library's list refers to the exported object itself, not to a copy.
    const Library& lib = LibraryNamed(name.substr(0, sep));
    const IdentifierEntry* found = nullptr;
    for (const IdentifierEntry& e : lib.Entries())
      if (e.Name == name.substr(sep + 2)) found = &e;
    ASSERT_NE(found, nullptr) << name;
    // Both sides are pointers, so this compares addresses; an equal GUID stored elsewhere would
    // fail.
    EXPECT_EQ(found->Value, l.Constant) << name;
  }
}

// Same name in two namespaces, two different objects with different values.
TEST(Identifiers, ExcelAndWordApplicationIdentifiersAreDistinct) {
  // decltype of a plain name keeps its const, so an export that lost it would stop the build here.
  static_assert(std::is_same_v<decltype(Excel::IID__Application), const GUID>, "exported read-only");
  EXPECT_NE(&Excel::IID__Application, &Word::IID__Application);
  EXPECT_FALSE(IsEqualGUID(Excel::IID__Application, Word::IID__Application));
}

} // namespace
