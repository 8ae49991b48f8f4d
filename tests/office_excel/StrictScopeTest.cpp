// The doubles' strict scope: the calls a test announces pass, any other fails the test when the scope
// ends, each named; a journal cleared meanwhile is checked from its new start.
#include "officecomp/office/common/DoubleTesting.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace officecomp::office::testkit {
namespace {

void Call(CallJournal& Journal, std::string Object, std::string_view Member, CallKind Kind) {
  CallRecord& R = Journal.Add();
  R.Object = std::move(Object);
  R.Member = Member;
  R.Kind = Kind;
}

TEST(StrictScope, AnnouncedCallsPassByObjectKindOrPrefix) {
  CallJournal Journal;
  Call(Journal, "Application", "Visible", CallKind::Put); // before the scope: not its business
  StrictScope Strict(Journal, {{"Application", CallKind::Get}, {"Workbooks"}, {"Book1!*", CallKind::Get}});
  Call(Journal, "Application", "Workbooks", CallKind::Get);
  Call(Journal, "Workbooks", "Add", CallKind::Method);
  Call(Journal, "Book1!Sheet1", "Name", CallKind::Get);
  EXPECT_TRUE(Strict.Verify());
}

TEST(StrictScope, AnyOtherCallFailsTheTestNamingIt) {
  CallJournal Journal;
  EXPECT_NONFATAL_FAILURE(
      {
        StrictScope Strict(Journal, {{"Application", CallKind::Get}});
        Call(Journal, "Application", "Visible", CallKind::Get);
        Call(Journal, "Application", "Caption", CallKind::Put);
        Call(Journal, "Book1", "Title", CallKind::Get);
      },
      "2 call(s) the strict scope did not expect:\n  Application.Caption put\n  Book1.Title get");
  EXPECT_NONFATAL_FAILURE(
      {
        StrictScope Nothing(Journal, {});
        Journal.Clear();
        Call(Journal, "Workbooks", "Add", CallKind::Method);
      },
      "Workbooks.Add method");
}

} // namespace
} // namespace officecomp::office::testkit
