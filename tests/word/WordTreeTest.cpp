// The Word component tree: opening a range opens its application and document first, closing the
// application closes ranges, then documents, then Word; and a form file of an application, two
// documents and a range on each, all active, that reads back into a fresh form, activates the parents
// first and writes back byte for byte.
#include "WordTreeSupport.h"

#include <algorithm>

namespace officecomp::word::test {
namespace {

using wd::testkit::JournalIs;

using TreeTest = WordTreeTest;

// Only the range is activated; the application and document follow from its chain of parents.
// Closing runs the other way, so that a range lets go of its Word object before the document it
// lies in.
TEST_F(TreeTest, OpeningARangeOpensItsApplicationAndDocumentFirstAndClosingWordClosesThemInTurn) {
  Lines Order;
  // Both components log into the same list, which is what makes their relative order visible.
  Doc->FreeLog = Range->FreeLog = &Order;
  Range->SetActive(true);
  EXPECT_TRUE(App->GetActive() && Doc->GetActive() && Range->GetActive());
  const Lines Calls = Server().Journal().Lines(true);
  ASSERT_GE(Calls.size(), 3u);
  EXPECT_EQ(Calls.front(), "Application.Version get");
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "Documents.Add method"), 1);
  // The held text is empty, so the range's end is the last thing activation writes.
  EXPECT_EQ(Calls.back(), "Document1!Content.End put");
  App->SetActive(false);
  EXPECT_EQ(Order, (Lines{"Range", "Doc"}));
  EXPECT_FALSE(Range->GetActive() || Doc->GetActive());
}

// One tree is built, activated and written to text, then destroyed; a second is read from that
// text and compared with it. Each tree starts a Word of its own, and the fixture's inactive App
// starts none.
TEST_F(TreeTest,
       AFormFileOfTwoDocumentsWithARangeEachReadsBackActivatesParentsFirstAndWritesBackIdentically) {
  // The reader creates components from the class names in the text, so the component classes and
  // the form's class must be registered before reading.
  RegisterWordClasses();
  RegisterClass(TDocumentForm::ClassInfo());
  const std::u16string Letter = WriteDocumentFile("Letter.docx", u"Dear Ann\r");
  std::string Text;
  {
    // The block ends this tree before the second is read. Destroying it closes its application,
    // which quits Word because QuitOnClose is set.
    TDocumentForm Designed(nullptr);
    Designed.SetName("Letters");
    auto* A = new TWordApplication(&Designed);
    A->SetName("App");
    A->SetQuitOnClose(true);
    A->SetUserName(u"Ann");
    auto* Opened = new TWordDocument(&Designed);
    Opened->SetName("Opened");
    Opened->SetParent(A);
    Opened->SetDocumentName(Letter);
    Opened->SetPassword(u"never written");
    Opened->SetDocumentClose(MethodOf<&TDocumentForm::DocClose>(&Designed));
    auto* Added = new TWordDocument(&Designed);
    Added->SetName("Added");
    Added->SetParent(A);
    Added->SetTrackRevisions(WordTrue);
    Added->SetHyphenationZone(36);
    auto* Greeting = new TWordRange(&Designed);
    Greeting->SetName("Greeting");
    Greeting->SetParent(Opened);
    Greeting->SetRangeStart(5);
    Greeting->SetRangeEnd(8);
    Greeting->SetBold(-1);
    auto* Title = new TWordRange(&Designed);
    Title->SetName("Title");
    Title->SetParent(Added);
    Title->SetText(u"Minutes");
    Title->SetUnderline(1);
    Title->SetLanguageID(1031);
    // Opening Greeting activates the application and Opened. Title then finds the application
    // active and only has to open Added. The text is taken while all five are active, so it
    // records them as active.
    Greeting->Open();
    Title->Open();
    Text = ComponentToText(&Designed);
  }
  for (const char* Entry : {"Active = True", "DocumentClose = DocClose", "Parent = App", "Parent = Opened",
                            "Parent = Added", "HyphenationZone = 36", "Text = 'Minutes'", "RangeEnd = 8"})
    EXPECT_NE(Text.find(Entry), std::string::npos) << Entry << " in\n" << Text;
  EXPECT_EQ(Text.find("never written"), std::string::npos) << Text;
  EXPECT_TRUE(Servers().front()->HasQuit()) << "the designed tree's Word has quit";

  // No Open or SetActive follows: reading the text is enough to activate the whole tree.
  std::unique_ptr<TComponent> Read(ReadComponentFromText(Text, nullptr));
  auto* Tree = static_cast<TDocumentForm*>(Read.get());
  auto* A = dynamic_cast<TWordApplication*>(Tree->FindComponent("App"));
  auto* Opened = dynamic_cast<TWordDocument*>(Tree->FindComponent("Opened"));
  auto* Added = dynamic_cast<TWordDocument*>(Tree->FindComponent("Added"));
  auto* Greeting = dynamic_cast<TWordRange*>(Tree->FindComponent("Greeting"));
  auto* Title = dynamic_cast<TWordRange*>(Tree->FindComponent("Title"));
  ASSERT_TRUE(A && Opened && Added && Greeting && Title);
  EXPECT_TRUE(A->GetActive() && Opened->GetActive() && Added->GetActive() && Greeting->GetActive() &&
              Title->GetActive());
  EXPECT_EQ(A->Children(), (std::vector<TWordComponent*>{Opened, Added}));
  EXPECT_EQ(Opened->Children(), std::vector<TWordComponent*>{Greeting});
  // One Word belongs to the destroyed tree and one to the tree just read, so the components of the
  // second tree share a single Word.
  ASSERT_EQ(Servers().size(), 2u);
  const Lines J = Server().Journal().Lines(true);
  EXPECT_EQ(J.front(), "Application.Version get") << "the application first";
  EXPECT_EQ(Server().DocumentText("Letter.docx"), u"Dear Ann\r");
  // Added names no file, so it becomes a new document, and numbering starts again at 1 in the new
  // Word. Title's held text fills it, and with a text held its language is written too.
  EXPECT_EQ(Server().DocumentText("Document1"), u"Minutes\r");
  EXPECT_EQ(Greeting->GetBold(), 0) << "its held text is empty: no formatting was written";
  EXPECT_EQ(Title->GetLanguageID(), 1031u);

  // Compared while the tree is still active and before Word closes a document, so it is in the
  // same state as the first tree was when its text was taken.
  EXPECT_EQ(ComponentToText(Tree), Text);
  // The close comes from Word's side rather than through the component, so the count can only rise
  // through the connected event and the handler bound by name to the new form.
  EXPECT_FALSE(Server().CloseDocument("Letter.docx"));
  EXPECT_EQ(Tree->Closes, 1) << "the handler read from the file";
  Read.reset();
  EXPECT_TRUE(Server().HasQuit()) << "QuitOnClose read from the file";
}

} // namespace
} // namespace officecomp::word::test
