// The chart component's events against the Excel double: every row of its event table reaching its
// handler with its integer arguments, the two Cancel references reaching Excel, the sink connected
// only while a handler is assigned, and handlers that destroy or close the chart or its parents while
// their event is delivered.
#include "EventRecording.h"
#include "TreeFixture.h"

#include <functional>

namespace officecomp::excel::test {
namespace {

using Lines = std::vector<std::string>;

class ChartEventsTest : public TreeDoubleTest {
protected:
  Lines Log;
  void AssignAll() {
    Chart->SetChartActivate(Recorder<TChartActivateEvent>("ChartActivate", Log, ""));
    Chart->SetChartDeactivate(Recorder<TChartDeactivateEvent>("ChartDeactivate", Log, ""));
    Chart->SetResize(Recorder<TChartResizeEvent>("Resize", Log, ""));
    Chart->SetMouseDown(Recorder<TChartMouseDownEvent>("MouseDown", Log, "----"));
    Chart->SetMouseUp(Recorder<TChartMouseUpEvent>("MouseUp", Log, "----"));
    Chart->SetMouseMove(Recorder<TChartMouseMoveEvent>("MouseMove", Log, "----"));
    Chart->SetBeforeRightClick(Recorder<TChartBeforeRightClickEvent>("BeforeRightClick", Log, "C"));
    Chart->SetDragPlot(Recorder<TChartDragPlotEvent>("DragPlot", Log, ""));
    Chart->SetDragOver(Recorder<TChartDragOverEvent>("DragOver", Log, ""));
    Chart->SetBeforeDoubleClick(Recorder<TChartBeforeDoubleClickEvent>("BeforeDoubleClick", Log, "---C"));
    Chart->SetChartSelect(Recorder<TChartSelectEvent>("ChartSelect", Log, "---"));
    Chart->SetSeriesChange(Recorder<TChartSeriesChangeEvent>("SeriesChange", Log, "--"));
    Chart->SetCalculate(Recorder<TChartCalculateEvent>("Calculate", Log, ""));
  }
  // The chart active on Excel's new Chart1, the journal empty.
  void OpenChart() {
    OpenBook();
    Chart->Open();
    Server().Journal().Clear();
  }
  bool Raise(const char* Event, std::vector<std::int32_t> Args = {}) {
    return Server().ChartEvent("Book1", "Chart1", Event, std::move(Args));
  }
};

TEST_F(ChartEventsTest, EveryEventReachesItsHandlerAndBothCancelsReachExcel) {
  AssignAll();
  OpenChart();
  ASSERT_NE(Chart->GetConnection(), 0u);
  struct Case {
    const char* Event;
    std::vector<std::int32_t> Args;
    const char* Logged;
    bool Cancelled;
  };
  const Case Cases[] = {
      {"Activate", {}, "ChartActivate()", false},
      {"Deactivate", {}, "ChartDeactivate()", false},
      {"Resize", {}, "Resize()", false},
      {"MouseDown", {1, 2, 30, 40}, "MouseDown(1,2,30,40)", false},
      {"MouseUp", {2, 0, -5, 7}, "MouseUp(2,0,-5,7)", false},
      {"MouseMove", {0, 4, 100, 200}, "MouseMove(0,4,100,200)", false},
      {"BeforeRightClick", {}, "BeforeRightClick(cancel)", true},
      {"DragPlot", {}, "DragPlot()", false},
      {"DragOver", {}, "DragOver()", false},
      {"BeforeDoubleClick", {3, 4, 5}, "BeforeDoubleClick(3,4,5,cancel)", true},
      {"Select", {24, 1, 2}, "ChartSelect(24,1,2)", false},
      {"SeriesChange", {1, 7}, "SeriesChange(1,7)", false},
      {"Calculate", {}, "Calculate()", false},
  };
  EXPECT_EQ(std::size(Cases), TExcelChart::EventRows().size()) << "one case per row";
  for (const Case& C : Cases) {
    Log.clear();
    EXPECT_EQ(Raise(C.Event, C.Args), C.Cancelled) << C.Event;
    EXPECT_EQ(Log, Lines{C.Logged}) << C.Event;
  }
  // Excel's own activation of the sheet raises Activate too.
  Log.clear();
  Server().ActivateSheet("Book1", "Sheet1");
  Server().ActivateSheet("Book1", "Chart1");
  EXPECT_EQ(Log, (Lines{"ChartDeactivate()", "ChartActivate()"}));
}

TEST_F(ChartEventsTest, AnEventWithoutItsHandlerOrOfAnotherDispidChangesNothing) {
  Chart->SetMouseDown(Recorder<TChartMouseDownEvent>("MouseDown", Log, "----"));
  OpenChart();
  EXPECT_FALSE(Raise("BeforeDoubleClick", {1, 2, 3})) << "no handler: Cancel stays as Excel set it";
  EXPECT_TRUE(Log.empty());
  OleVariant Args[1] = {OleVariant(std::int32_t{1})};
  DISPPARAMS Params{Args, nullptr, 1, 0};
  EXPECT_EQ(TExcelChart::DeliverEvent(*Chart, 0x7777, &Params, nullptr), S_OK);
  // A handler's ReturnValue is what the event's Invoke returns.
  Chart->SetCalculate(TChartCalculateEvent([](HRESULT& ReturnValue) { ReturnValue = E_FAIL; }));
  EXPECT_EQ(TExcelChart::DeliverEvent(*Chart, 0x117, nullptr, nullptr), E_FAIL);
  // A missing argument is refused before any handler runs.
  DISPPARAMS Short{Args, nullptr, 1, 0};
  std::uint32_t ArgErr = 99;
  EXPECT_EQ(TExcelChart::DeliverEvent(*Chart, 0x5FB, &Short, &ArgErr), DISP_E_PARAMNOTFOUND);
  EXPECT_TRUE(Log.empty());
}

TEST_F(ChartEventsTest, TheSinkIsConnectedOnlyWhileActiveWithAHandlerAssigned) {
  Chart->SetResize(Recorder<TChartResizeEvent>("Resize", Log, ""));
  EXPECT_EQ(Chart->GetConnection(), 0u) << "inactive: nothing is connected";
  OpenChart();
  EXPECT_NE(Chart->GetConnection(), 0u);
  EXPECT_EQ(Server().SinkCount(), 1u);
  Chart->SetResize({});
  EXPECT_EQ(Chart->GetConnection(), 0u) << "the last handler cleared";
  EXPECT_EQ(Server().SinkCount(), 0u);
  Raise("Resize");
  Chart->SetSeriesChange(Recorder<TChartSeriesChangeEvent>("SeriesChange", Log, "--"));
  EXPECT_EQ(Server().SinkCount(), 1u) << "assigned while active: connected at once";
  Raise("SeriesChange", {2, 3});
  EXPECT_EQ(Log, Lines{"SeriesChange(2,3)"});
  Chart->Close();
  EXPECT_EQ(Server().SinkCount(), 0u);
  EXPECT_EQ(Chart->GetConnection(), 0u);
}

// Handlers may close or destroy the chart or any of its parents while their event is delivered: the
// event ends, later events find no sink, and nothing is left.
TEST_F(ChartEventsTest, AHandlerMayDestroyOrCloseTheChartOrItsParentsDuringItsEvent) {
  const struct {
    const char* What;
    std::function<void()> Act;
  } Cases[] = {
      {"destroys the chart", [this] { delete std::exchange(Chart, nullptr); }},
      {"closes the chart", [this] { Chart->Close(); }},
      {"destroys the workbook", [this] { delete std::exchange(Book, nullptr); }},
      {"closes the application", [this] { App->Close(); }},
      {"destroys the application", [this] { delete std::exchange(App, nullptr); }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Form = MakeForm();
    Book = MakeBook();
    Sheet = MakeSheet();
    Chart = MakeChart();
    Range = MakeRange();
    int Calls = 0;
    Chart->SetBeforeDoubleClick(TChartBeforeDoubleClickEvent(
        [this, &Calls, &C](std::int32_t, std::int32_t, std::int32_t, WordBool& Cancel, HRESULT&) {
          ++Calls;
          C.Act();
          Cancel = WordTrue; // still the caller's variable
        }));
    OpenChart();
    EXPECT_TRUE(Raise("BeforeDoubleClick", {1, 2, 3}));
    EXPECT_FALSE(Raise("BeforeDoubleClick", {1, 2, 3})) << "no sink is left";
    EXPECT_EQ(Calls, 1);
    if (Chart) {
      EXPECT_FALSE(Chart->GetActive());
    }
    EXPECT_EQ(Server().SinkCount(), 0u);
    Form.reset();
    EXPECT_EQ(Server().ObjectCount(), 0u) << Server().LeftOvers();
    Servers.clear();
  }
}

} // namespace
} // namespace officecomp::excel::test
