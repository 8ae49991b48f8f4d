// The application sink as Excel's double connected it, fed argument blocks no well-behaved server
// sends: counts that promise more than the block holds, variant references that lead to themselves,
// handlers that raise an automation error carrying a success code. Each gets an error result, never a
// crash and never a success. And a C++ bool given where a WordBool is expected reaches Excel as -1.
#include "ExcelDoubleFixture.h"
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/bindings/ExcelIds.h"

namespace officecomp::excel::test {
namespace {

// The sink connected to Source's connection point for Iid (null when none is connected).
ComPtr<IDispatch> ConnectedSink(IUnknown* Source, const IID& Iid) {
  ComPtr<IConnectionPointContainer> Container;
  ComPtr<IConnectionPoint> Point;
  ComPtr<IEnumConnections> Connections;
  if (FAILED(Source->QueryInterface(IID_IConnectionPointContainer, Container.ReleaseAndGetVoidAddressOf())) ||
      FAILED(Container->FindConnectionPoint(Iid, Point.ReleaseAndGetAddressOf())) ||
      FAILED(Point->EnumConnections(Connections.ReleaseAndGetAddressOf())))
    return nullptr;
  CONNECTDATA Data;
  if (Connections->Next(1, &Data, nullptr) != S_OK) return nullptr;
  ComPtr<IUnknown> Sink = ComPtr<IUnknown>::Attach(Data.pUnk);
  return Sink.As<IDispatch>();
}

class SinkRobustnessTest : public ExcelDoubleTest {
protected:
  int Calls = 0;
  ComPtr<IDispatch> Sink;

  // Active with a SheetBeforeDoubleClick handler (Sh, Target, var Cancel) and its sink in hand.
  void ConnectWith(TApplicationSheetBeforeDoubleClickEvent Handler) {
    App->SetSheetBeforeDoubleClick(std::move(Handler));
    Activate();
    Sink = ConnectedSink(Server().Application().Get(), Excel::DIID_AppEvents);
    ASSERT_TRUE(Sink);
  }
  HRESULT Invoke(DISPPARAMS Params, std::uint32_t* ArgErr = nullptr) {
    return Sink->Invoke(0x617, GUID_NULL, 0, DISPATCH_METHOD, &Params, nullptr, nullptr, ArgErr);
  }
  void TearDown() override {
    Sink = nullptr;
    ExcelDoubleTest::TearDown();
  }
};

TEST_F(SinkRobustnessTest, BlocksThatDoNotHoldWhatTheyCountAreRefused) {
  ConnectWith([this](IDispatch*, Excel::ExcelRange*, WordBool&, HRESULT&) { ++Calls; });
  WordBool Cancel = WordFalse;
  OleVariant Three[] = {OleVariant::ByRef(VT_BOOL, &Cancel), OleVariant(), OleVariant()};
  DISPID NamedBoth[] = {1, 0};
  struct TRow {
    const char* Name;
    DISPPARAMS Block;
  } const Rows[] = {
      {"named positions 1 and 0, no argument array", {nullptr, NamedBoth, 2, 2}},
      {"three arguments, no array", {nullptr, nullptr, 3, 0}},
      {"more named arguments than arguments", {Three, NamedBoth, 1, 2}},
      {"named arguments without their DISPIDs", {Three, nullptr, 3, 2}},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    EXPECT_EQ(Invoke(Row.Block), E_INVALIDARG);
  }
  EXPECT_EQ(Calls, 0);
  EXPECT_EQ(Cancel, WordFalse);
}

TEST_F(SinkRobustnessTest, AVariantReferenceThatLeadsToAnotherIsRefused) {
  ConnectWith([this](IDispatch*, Excel::ExcelRange*, WordBool&, HRESULT&) { ++Calls; });
  WordBool Cancel = WordFalse;
  OleVariant Self;
  Self = OleVariant::ByRef(VT_VARIANT, &Self);
  OleVariant Null(static_cast<IDispatch*>(nullptr));
  OleVariant ToNull = OleVariant::ByRef(VT_VARIANT, &Null);
  OleVariant Chain = OleVariant::ByRef(VT_VARIANT, &ToNull);
  for (const OleVariant* Sh : {&Self, &Chain}) {
    OleVariant Block[] = {OleVariant::ByRef(VT_BOOL, &Cancel), OleVariant(Null), *Sh};
    std::uint32_t ArgErr = 99;
    EXPECT_EQ(Invoke({Block, nullptr, 3, 0}, &ArgErr), DISP_E_BADVARTYPE);
    EXPECT_EQ(ArgErr, 0u) << "Sh is the first argument";
  }
  EXPECT_EQ(Calls, 0);
  // One level is what automation defines: that still arrives.
  OleVariant Block[] = {OleVariant::ByRef(VT_BOOL, &Cancel), OleVariant(Null), ToNull};
  EXPECT_EQ(Invoke({Block, nullptr, 3, 0}), S_OK);
  EXPECT_EQ(Calls, 1);
}

// A handler that raised never makes Invoke report success, whatever code its exception carries.
TEST_F(SinkRobustnessTest, AHandlerRaisingASuccessCodeIsReportedAsAFailure) {
  std::function<void()> Raise;
  ConnectWith([&](IDispatch*, Excel::ExcelRange*, WordBool&, HRESULT&) { Raise(); });
  WordBool Cancel = WordFalse;
  OleVariant Null(static_cast<IDispatch*>(nullptr));
  struct TRow {
    const char* Name;
    std::function<void()> Raise;
    HRESULT Expected;
  } const Rows[] = {
      {"EOleSysError(S_OK)", [] { throw EOleSysError(S_OK); }, E_UNEXPECTED},
      {"EOleSysError(S_FALSE)", [] { throw EOleSysError(S_FALSE); }, E_UNEXPECTED},
      {"EOleException with 0", [] { throw EOleException("All is well", 0); }, E_UNEXPECTED},
      {"EOleException(S_FALSE)", [] { throw EOleException("Not quite", S_FALSE, "Handler"); }, E_UNEXPECTED},
      {"a failure keeps its code", [] { throw EOleSysError(E_ACCESSDENIED); }, E_ACCESSDENIED},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    Raise = Row.Raise;
    OleVariant Block[] = {OleVariant::ByRef(VT_BOOL, &Cancel), Null, Null};
    EXPECT_EQ(Invoke({Block, nullptr, 3, 0}), Row.Expected);
  }
  EXPECT_EQ(Hooked.size(), std::size(Rows)) << "each exception reached the hook";
  Hooked.clear();
}

TEST_F(SinkRobustnessTest, ABoolGivenAsAWordBoolReachesExcelAsMinusOne) {
  Activate();
  App->SetDisplayAlerts(false);
  App->SetDisplayAlerts(true);
  App->SetDisplayAlerts(WordBool(std::int16_t{1})); // an explicit 16-bit value passes as it is
  EXPECT_TRUE(JournalIs(Server().Journal(), {"Application.DisplayAlerts put(VT_BOOL:0) lcid=0",
                                             "Application.DisplayAlerts put(VT_BOOL:-1) lcid=0",
                                             "Application.DisplayAlerts put(VT_BOOL:1) lcid=0"}));
  static_assert(WordBool(true) == -1 && WordBool(false) == 0 && WordBool(std::int16_t{1}) == 1);
  EXPECT_EQ(OleVariant(WordBool(true)).DebugString(), "VT_BOOL:-1");
}

} // namespace
} // namespace officecomp::excel::test
