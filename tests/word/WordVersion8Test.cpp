// The application component in a process that only meets a Word 8 (WordMajorVersion is process-wide
// and never reset): CheckLanguage is neither read nor written, the sink goes to ApplicationEvents,
// and Word 8's events reach their handlers.
#include "WordTestSupport.h"

#include "officecomp/bindings/WordIds.h"

namespace officecomp::word::test {
namespace {

using wd::CallKind;
using wd::testkit::JournalIs;

class Version8Test : public WordAppTest {
protected:
  std::u16string Version() override { return u"8.0"; }
};

TEST_F(Version8Test, CheckLanguageStaysHeldAndTheSinkGoesToApplicationEvents) {
  App->SetCheckLanguage(WordFalse);
  int Changes = 0;
  App->SetDocumentChange([&](HRESULT&) { ++Changes; });
  App->SetActive(true);
  EXPECT_EQ(WordMajorVersion(), 8);
  EXPECT_TRUE(JournalIs(Server().Journal(),
                        {"Application.Version get", "Application.DisplayRecentFiles get",
                         "Application.DisplayScrollBars get", "Application.PrintPreview get",
                         "Application.ScreenUpdating get", "Application.ShowVisualBasicEditor get",
                         "Application.Visible get", "Application.Visible put(VT_BOOL:-1)"}));
  Server().Journal().Clear();
  EXPECT_EQ(App->GetCheckLanguage(), WordFalse);
  App->SetCheckLanguage(WordTrue);
  EXPECT_EQ(App->GetCheckLanguage(), WordTrue);
  EXPECT_TRUE(Server().Journal().Empty());
  EXPECT_EQ(Server().ApplicationSinks(Word::DIID_ApplicationEvents), 1u);
  Server().NewDocument();
  EXPECT_EQ(Changes, 1);
  App->SetQuitOnClose(true);
  App->Close();
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Application.Quit method(VT_BOOL:0, EmptyParam, EmptyParam)"}));
  EXPECT_TRUE(Server().HasQuit());
}

} // namespace
} // namespace officecomp::word::test
