// A user's test against the installed Excel double, through its GoogleTest fixture: the creator reaches
// the double, the journal shows the call, and the fixture's end-of-test check finds nothing left.
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

#include <gtest/gtest.h>

namespace {

using namespace officecomp;
namespace xlt = officecomp::office::excel::testkit;

class InstalledDouble : public xlt::ExcelDoubleTest {};

TEST_F(InstalledDouble, JournalsACallMadeThroughTheCreator) {
  ComPtr<Excel::_Application> App = Excel::CoExcelApplication::Create();
  CheckAutoResult(App->put_Visible(0, WordTrue));
  EXPECT_TRUE(xlt::JournalIs(Journal(), {"Application.Visible put(VT_BOOL:-1) lcid=0"}));
}

} // namespace
