// The fixture of the workbook and worksheet tests against the Excel double: the application fixture's
// form with a workbook component under the application and a worksheet component under the workbook
// (all inactive, named Book and Sheet), a way to put either into the form writer's state, and a
// workbook file of the double's format written into a folder of the test's own.
#pragma once

#include "ExcelDoubleFixture.h"
#include "officecomp/excel/ExcelClasses.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"
#include "officecomp/framework/Filer.h"
#include "officecomp/office/excel/model/WorkbookFile.h"

#include <random>
#include <filesystem>
#include <map>
#include <string>

namespace officecomp::excel::test {

class TTestWorkbook : public TExcelWorkbook {
public:
  using TExcelWorkbook::TExcelWorkbook;
  void SetWriting(bool On) { SetComponentStateFlag(csWriting, On); }
};

class TTestWorksheet : public TExcelWorksheet {
public:
  using TExcelWorksheet::TExcelWorksheet;
  void SetWriting(bool On) { SetComponentStateFlag(csWriting, On); }
};

class WorkbookDoubleTest : public ExcelDoubleTest {
protected:
  TTestWorkbook* Book = MakeBook();
  TTestWorksheet* Sheet = MakeSheet();
  std::filesystem::path Folder;

  TTestWorkbook* MakeBook() {
    auto* B = new TTestWorkbook(Form.get());
    B->SetName("Book");
    B->SetParent(App);
    return B;
  }
  TTestWorksheet* MakeSheet() {
    auto* S = new TTestWorksheet(Form.get());
    S->SetName("Sheet");
    S->SetParent(Book);
    return S;
  }

  void TearDown() override {
    ExcelDoubleTest::TearDown();
    if (!Folder.empty()) {
      std::error_code Ignored;
      std::filesystem::remove_all(Folder, Ignored);
    }
  }

  // A workbook file named Name with two worksheets, Data and Notes, and the given workbook
  // properties ("Password" protects it); returns its path.
  std::u16string WriteBookFile(const std::string& Name, std::map<std::string, OleVariant> Properties = {}) {
    if (Folder.empty()) {
      const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
      Folder = std::filesystem::temp_directory_path() /
               ("officecomp-" + std::string(Info->test_suite_name()) + "-" + Info->name() + "-" +
                std::to_string(std::random_device{}()));
      std::filesystem::create_directories(Folder);
    }
    office::excel::model::WorkbookData Data;
    Data.Properties = std::move(Properties);
    for (const char16_t* SheetName : {u"Data", u"Notes"}) {
      office::excel::model::SheetData S;
      S.Name = SheetName;
      Data.Sheets.push_back(std::move(S));
    }
    const std::filesystem::path Path = Folder / Name;
    office::excel::model::SaveWorkbookFile(Path, Data);
    return Path.u16string();
  }
};

} // namespace officecomp::excel::test
