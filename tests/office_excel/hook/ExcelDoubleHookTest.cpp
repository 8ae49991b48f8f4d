// The double's fixture where the test sees the component framework: an exception the application's
// hook received fails the test unless the test said it expects one.
#include <gtest/gtest.h>

#include "officecomp/framework/Application.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

namespace officecomp::office::excel {
namespace {

class ExcelDoubleHook : public testkit::ExcelDoubleTest {};

TEST_F(ExcelDoubleHook, AnExceptionTheHookReceivedFailsTheTestUnlessExpected) {
  EXPECT_TRUE(NoUnexpectedHookedExceptions());
  Application().HandleException(EExcelDoubleError("raised by a handler"));
  ASSERT_EQ(HookedExceptions(), std::vector<std::string>{"raised by a handler"});
  const ::testing::AssertionResult unexpected = NoUnexpectedHookedExceptions();
  EXPECT_FALSE(unexpected);
  EXPECT_NE(std::string(unexpected.message()).find("raised by a handler"), std::string::npos);
  ExpectHookedExceptions(1);
  EXPECT_TRUE(NoUnexpectedHookedExceptions()); // and so TearDown passes
}

// A fixture of one's own with its own handler takes the exceptions over.
class OwnHook : public testkit::ExcelDoubleTest {
protected:
  std::vector<std::string> Mine;
  TExceptionHandlerScope Hook{[this](const std::exception& e) { Mine.emplace_back(e.what()); }};
};

TEST_F(OwnHook, AFixturesOwnHandlerComesFirst) {
  Application().HandleException(EExcelDoubleError("mine"));
  EXPECT_EQ(Mine, std::vector<std::string>{"mine"});
  EXPECT_TRUE(HookedExceptions().empty());
}

} // namespace
} // namespace officecomp::office::excel
