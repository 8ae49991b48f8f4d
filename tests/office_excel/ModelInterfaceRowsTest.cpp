// The Excel interface rows as a whole: within each interface every member has its own name and its own
// DISPID (the double resolves names and dispatches by them), and every minimum version is 8 or 9.
#include "officecomp/bindings/ExcelInterfaces.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Row {
  const char* Interface;
  const char* Name;
  long DispId;
  int MinVer;
};

#define OC_XL_PROP(I, Name, Type, Access, DispId, Locale, MinVer, Default, ...) {#I, #Name, DispId, MinVer},
#define OC_XL_METHOD(I, Name, Result, DispId, Locale, MinVer, ...) {#I, #Name, DispId, MinVer},
#define OC_XL_DISP_PROP OC_XL_PROP
#define OC_XL_DISP_METHOD OC_XL_METHOD
const Row Rows[] = {
#include "officecomp/bindings/ExcelAll.def"
};

TEST(InterfaceRows, NamesAndDispidsAreUniquePerInterface) {
  std::map<std::string, std::set<long>> ids;
  std::map<std::string, std::set<std::string>> names;
  std::vector<std::string> clashes;
  for (const Row& r : Rows) {
    if (!ids[r.Interface].insert(r.DispId).second)
      clashes.push_back(std::string(r.Interface) + "." + r.Name + ": DISPID " + std::to_string(r.DispId) +
                        " again");
    if (!names[r.Interface].insert(r.Name).second)
      clashes.push_back(std::string(r.Interface) + "." + r.Name + " again");
    EXPECT_TRUE(r.MinVer == 8 || r.MinVer == 9) << r.Interface << "." << r.Name;
  }
  EXPECT_TRUE(clashes.empty()) << ::testing::PrintToString(clashes);
  for (const char* iface :
       {"_Application", "_Workbook", "Workbooks", "Sheets", "_Worksheet", "_Chart", "Window", "Windows",
        "Names", "AddIns", "Dialogs", "RecentFiles", "ODBCErrors", "OLEDBErrors", "Hyperlinks", "Hyperlink",
        "CommandBars", "COMAddIns", "ExcelRange"})
    EXPECT_FALSE(names[iface].empty()) << iface << " has no rows";
}

} // namespace
