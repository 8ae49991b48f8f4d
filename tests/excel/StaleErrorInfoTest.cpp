// A failure of a component's call carries that call's error info or none: a handler's exception that
// a sink reported to Excel earlier never reappears as the text of a later, unrelated failure.
#include "ExcelDoubleFixture.h"

#include <stdexcept>

namespace officecomp::excel::test {
namespace {

class StaleErrorInfo : public ExcelDoubleTest {};

// Each failure comes from Excel without a description: a planned fault, and a call after the user
// quit Excel (refused before the call is looked at).
TEST_F(StaleErrorInfo, ALaterFailureWithoutADescriptionReadsAsItsOwnCode) {
  for (const bool Quit : {false, true}) {
    SCOPED_TRACE(Quit ? "after the user quit" : "a planned fault");
    Hooked.clear();
    App->SetSheetChange(
        [](IDispatch*, Excel::ExcelRange*, HRESULT&) { throw std::runtime_error("handler broke"); });
    Activate();
    auto User = Server().shared_from_this();
    User->EditCell(User->NewWorkbook(), "Sheet1", "A1", OleVariant(1));
    ASSERT_EQ(Hooked, (std::vector<std::string>{"handler broke"}));
    if (Quit)
      User->Quit();
    else
      Server().FailOnce("Application", "Visible", E_ACCESSDENIED);
    try {
      App->GetVisible();
      ADD_FAILURE() << "no failure";
    } catch (const EOleException& E) {
      ADD_FAILURE() << "an earlier, unrelated text: " << E.what();
    } catch (const EOleSysError& E) {
      EXPECT_EQ(E.ErrorCode(), Quit ? RPC_S_SERVER_UNAVAILABLE : E_ACCESSDENIED);
      EXPECT_EQ(std::string(E.what()), Quit ? "The RPC server is unavailable" : "Access is denied");
    }
    EXPECT_FALSE(GetErrorInfo());
    App->SetSheetChange({});
    App->SetActive(false);
  }
}

} // namespace
} // namespace officecomp::excel::test
