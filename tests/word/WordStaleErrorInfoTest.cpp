// A failure of the Word application component's call carries that call's error info or none: a
// handler's exception that the sink reported to Word earlier never reappears as the text of a later
// failure that Word gives without a description.
#include "WordTestSupport.h"
#include "officecomp/framework/Application.h"

#include <stdexcept>

namespace officecomp::word::test {
namespace {

class WordStaleErrorInfo : public WordAppTest {
protected:
  std::vector<std::string> Hooked;
  TExceptionHandlerScope Hook{[this](const std::exception& E) { Hooked.push_back(E.what()); }};
};

TEST_F(WordStaleErrorInfo, ALaterFailureWithoutADescriptionReadsAsItsOwnCode) {
  App->SetDocumentChange([](HRESULT&) { throw std::runtime_error("handler broke"); });
  Activate();
  Server().NewDocument();
  ASSERT_EQ(Hooked, (std::vector<std::string>{"handler broke"}));
  Server().FailOnce("Application", "Visible", E_ACCESSDENIED); // Word fails it without a description
  try {
    App->GetVisible();
    ADD_FAILURE() << "no failure";
  } catch (const EOleException& E) {
    ADD_FAILURE() << "an earlier, unrelated text: " << E.what();
  } catch (const EOleSysError& E) {
    EXPECT_EQ(E.ErrorCode(), E_ACCESSDENIED);
    EXPECT_EQ(std::string(E.what()), "Access is denied");
  }
  EXPECT_FALSE(GetErrorInfo());
  App->SetActive(false);
}

} // namespace
} // namespace officecomp::word::test
