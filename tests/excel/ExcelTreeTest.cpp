// The whole Excel tree against the Excel double: application, workbook, two worksheets with a range on
// each, and a chart sheet. Stored with Active = True, a form file of it reads into a fresh form, the
// parents are activated first, the held values reach Excel and the file writes back byte for byte;
// closing the application deactivates everything, children first.
#include "TreeFixture.h"

#include <algorithm>

namespace officecomp::excel::test {
namespace {

using Lines = std::vector<std::string>;
using Children = std::vector<TExcelComponent*>;

class TWholeTreeForm : public TComponent {
public:
  explicit TWholeTreeForm(TComponent* AOwner) : TComponent(AOwner) {
    // The form file stores an event as a method name. Registering it here lets the writer turn the
    // bound handler into "ChartMouseDown" and the reader find the method again in a new form.
    RegisterMethod("ChartMouseDown", MethodOf<&TWholeTreeForm::ChartMouseDown>(this));
  }
  // Gives the reader the class name to match and the function that creates an instance.
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info{
        "TWholeTreeForm", &TComponent::ClassInfo(), &CreateComponentOf<TWholeTreeForm>, {}};
    return Info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void ChartMouseDown(std::int32_t Button, std::int32_t, std::int32_t, std::int32_t, HRESULT&) {
    // Adds the button number instead of counting calls, so the test sees that the argument arrived
    // and not just the event.
    Clicks += Button;
  }
  int Clicks = 0;
};

// Records the order of deactivations in a shared log.
template <class Base> class TLoggedNode : public Base {
public:
  TLoggedNode(TComponent* AOwner, const char* AName, Lines& ALog) : Base(AOwner), FLog(ALog) {
    this->SetName(AName);
  }

protected:
  // The name is logged before the base does its work. A child that was closed only from inside the
  // parent's base call would thus appear after its parent, so a children-first log proves that the
  // children were closed beforehand.
  void DoFreeHandle() override {
    FLog.push_back(this->GetName());
    Base::DoFreeHandle();
  }

private:
  // Refers to a list local to the test, whereas the nodes belong to the fixture's form and outlive
  // it. The tree has to be closed before the test body ends, or a later deactivation would write
  // to a dead list.
  Lines& FLog;
};

class ExcelTreeTest : public TreeDoubleTest {};

TEST_F(ExcelTreeTest, AFormFileOfTheWholeTreeReadsBackActivatesParentsFirstAndWritesBackIdentically) {
  // The reader creates objects from the class names in the text, so the component classes and the
  // form's class must be registered before reading.
  RegisterExcelClasses();
  RegisterClass(TWholeTreeForm::ClassInfo());
  std::string Text;
  {
    TWholeTreeForm Designed(nullptr);
    Designed.SetName("Tree");
    auto* A = new TExcelApplication(&Designed);
    A->SetName("App");
    A->SetQuitOnClose(true);
    auto* B = new TExcelWorkbook(&Designed);
    B->SetName("Book");
    // Owner and parent are separate relations: the form owns all the components, while Parent
    // builds the Excel tree and is stored in the file by name.
    B->SetParent(A);
    B->SetTitle(u"Budget");
    // One single cell and one block. The block lets the test check D4, its last cell, and so see
    // that the formula reached the whole range.
    const struct {
      const char* Sheet;
      const char* Range;
      const char16_t* Address;
    } Sheets[] = {{"Sheet1", "Cells1", u"B2"}, {"Sheet2", "Cells2", u"C3:D4"}};
    for (const auto& S : Sheets) {
      auto* W = new TExcelWorksheet(&Designed);
      W->SetName(S.Sheet);
      W->SetParent(B);
      W->SetWorksheetName(StringToWide(S.Sheet));
      auto* R = new TExcelRange(&Designed);
      R->SetName(S.Range);
      R->SetParent(W);
      R->SetRange(OleVariant(S.Address));
    }
    auto* R1 = static_cast<TExcelRange*>(Designed.FindComponent("Cells1"));
    // Stored as the text '12' although set as an integer. After reading, Excel is therefore given
    // a string, and the cell still has to hold the number 12.
    R1->SetValue(OleVariant(std::int32_t{12}));
    R1->SetColumnWidth(OleVariant(20.5));
    static_cast<TExcelRange*>(Designed.FindComponent("Cells2"))->SetFormula(OleVariant(u"=2*3"));
    auto* C = new TExcelChart(&Designed);
    C->SetName("Sales");
    C->SetParent(B);
    C->SetChartType(4); // xlLine
    C->SetHasLegend(WordFalse);
    C->SetMouseDown(MethodOf<&TWholeTreeForm::ChartMouseDown>(&Designed));
    // Only the chart and the two ranges are opened; opening a child activates its parents. The
    // text is taken while all of them are active, which is what puts Active = True into the file.
    C->Open();
    static_cast<TExcelRange*>(Designed.FindComponent("Cells2"))->Open();
    R1->Open();
    Text = ComponentToText(&Designed);
  }
  // The range and chart components as the form file keeps them (the others as their own tests say).
  auto Lines_ = [](std::initializer_list<const char*> Ls) {
    std::string Out;
    for (const char* L : Ls)
      Out += std::string(L) + "\r\n";
    return Out;
  };
  // Whole object blocks are searched for, so a missing, extra or reordered property inside one of
  // them fails the test.
  for (const std::string& Block :
       {Lines_({"  object Cells1: TExcelRange", "    Active = True", "    Parent = Sheet1",
                "    ColumnWidth_ = '20.5'", "    Formula_ = ''", "    FormulaLocal_ = ''",
                "    IndentLevel_ = ''", "    Range_ = 'B2'", "    RowHeight_ = ''", "    Value_ = '12'",
                "  end"}),
        Lines_({"  object Cells2: TExcelRange", "    Active = True", "    Parent = Sheet2",
                "    ColumnWidth_ = ''", "    Formula_ = '=2*3'", "    FormulaLocal_ = ''",
                "    IndentLevel_ = ''", "    Range_ = 'C3:D4'", "    RowHeight_ = ''", "    Value_ = ''",
                "  end"}),
        Lines_({"  object Sales: TExcelChart", "    Active = True", "    ChartName = ''", "    ChartType = 4",
                "    HasLegend = False", "    Parent = Book", "    MouseDown = ChartMouseDown", "  end"})})
    EXPECT_NE(Text.find(Block), std::string::npos) << Block << "in\n" << Text;
  // From here on the list holds only what reading the file starts, which the count of 1 below
  // depends on.
  Servers.clear(); // the designed tree's Excel has quit

  std::unique_ptr<TComponent> Read(ReadComponentFromText(Text, nullptr));
  auto* Tree = static_cast<TWholeTreeForm*>(Read.get());
  auto* A = dynamic_cast<TExcelApplication*>(Tree->FindComponent("App"));
  auto* B = dynamic_cast<TExcelWorkbook*>(Tree->FindComponent("Book"));
  auto* S1 = dynamic_cast<TExcelWorksheet*>(Tree->FindComponent("Sheet1"));
  auto* S2 = dynamic_cast<TExcelWorksheet*>(Tree->FindComponent("Sheet2"));
  auto* R1 = dynamic_cast<TExcelRange*>(Tree->FindComponent("Cells1"));
  auto* R2 = dynamic_cast<TExcelRange*>(Tree->FindComponent("Cells2"));
  auto* C = dynamic_cast<TExcelChart*>(Tree->FindComponent("Sales"));
  // The casts also check that each name came back as the right class. A fatal assertion is needed,
  // as the lines after it use the pointers.
  ASSERT_TRUE(A && B && S1 && S2 && R1 && R2 && C);
  for (TExcelComponent* X : std::initializer_list<TExcelComponent*>{A, B, S1, S2, R1, R2, C})
    EXPECT_TRUE(X->GetActive()) << X->GetName();
  EXPECT_EQ(Servers.size(), 1u) << "one Excel for the whole tree";
  EXPECT_EQ(S1->Children(), Children{R1});
  EXPECT_EQ(S2->Children(), Children{R2});
  const Lines J = Journal();
  // Returns the position of the first identical line, so comparing two results compares the order
  // of calls. A missing line fails the test here and yields the journal's length; used alone, as
  // for the puts below, the call just checks presence.
  auto At = [&](const std::string& Line) {
    auto It = std::find(J.begin(), J.end(), Line);
    EXPECT_NE(It, J.end()) << Line;
    return It - J.begin();
  };
  EXPECT_EQ(J.front(), "Application.Version get lcid=0") << "the application first";
  EXPECT_LT(At("Workbooks.Add method(EmptyParam) lcid=0"),
            At("Book1!Worksheets._Default get(VT_BSTR:\"Sheet1\")"));
  EXPECT_LT(At("Book1!Worksheets._Default get(VT_BSTR:\"Sheet1\")"),
            At("Book1!Sheet1.Range get(VT_BSTR:\"B2\", EmptyParam)"));
  EXPECT_LT(At("Book1!Worksheets._Default get(VT_BSTR:\"Sheet2\")"),
            At("Book1!Sheet2.Range get(VT_BSTR:\"C3:D4\", EmptyParam)"));
  At("Book1!Sheet1!B2.Value put(EmptyParam, VT_BSTR:\"12\")");
  At("Book1!Sheet2!C3:D4.Formula put(VT_BSTR:\"=2*3\")");
  At("Book1!Charts.Add method(EmptyParam, EmptyParam, VT_I4:1, EmptyParam) lcid=0");
  EXPECT_EQ(Server().CellValue("Book1", "Sheet1", "B2").AsR8(), 12.0);
  // =2*3 was written once for C3:D4, and the last cell of the block gives 6.
  EXPECT_EQ(Server().CellValue("Book1", "Sheet2", "D4").AsR8(), 6.0);
  EXPECT_EQ(R1->GetColumnWidth().ToDouble(), 20.5);
  EXPECT_EQ(C->GetChartType(), 4u);

  // Chart1 is the sheet added while reading. The first argument is the button, so Clicks goes from
  // 0 to 2.
  Server().ChartEvent("Book1", "Chart1", "MouseDown", {2, 0, 1, 1});
  EXPECT_EQ(Tree->Clicks, 2) << "the handler read from the file";
  // Compared before Close, because the text includes the Active values and a closed tree would be
  // written differently.
  EXPECT_EQ(ComponentToText(Tree), Text);
  A->Close();
  for (TExcelComponent* X : std::initializer_list<TExcelComponent*>{A, B, S1, S2, R1, R2, C})
    EXPECT_FALSE(X->GetActive()) << X->GetName();
  EXPECT_TRUE(Server().HasQuit());
}

TEST_F(ExcelTreeTest, ClosingTheApplicationDeactivatesTheTreeChildrenFirst) {
  Lines Log;
  auto* A = new TLoggedNode<TExcelApplication>(Form.get(), "A", Log);
  auto* B = new TLoggedNode<TExcelWorkbook>(Form.get(), "B", Log);
  auto* S = new TLoggedNode<TExcelWorksheet>(Form.get(), "S", Log);
  auto* R = new TLoggedNode<TExcelRange>(Form.get(), "R", Log);
  auto* C = new TLoggedNode<TExcelChart>(Form.get(), "C", Log);
  // Has a parent that becomes active but is not opened itself, so its name must stay out of the
  // log.
  auto* Idle = new TLoggedNode<TExcelRange>(Form.get(), "Idle", Log);
  A->SetQuitOnClose(true);
  B->SetParent(A);
  S->SetParent(B);
  R->SetParent(S);
  Idle->SetParent(S);
  C->SetParent(B);
  // Opening R also activates S, B and A. C then joins under the B that is already active.
  R->Open();
  C->Open();
  A->Close();
  // Depth first: S is finished with its child R before its sibling C has its turn, then come B and
  // finally A.
  EXPECT_EQ(Log, (Lines{"R", "S", "C", "B", "A"})) << "grandchildren first; never-opened ones untouched";
  EXPECT_TRUE(Server().HasQuit());
}

} // namespace
} // namespace officecomp::excel::test
