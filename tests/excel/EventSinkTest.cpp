// The event-sink mechanism, driven by hand: the application sink's Invoke called directly with
// argument blocks built here (last argument first, Cancel by reference), against fake Excel objects
// that count themselves; and a sink connected to a hand-written event source.
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/framework/Application.h"

#include <any>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace officecomp::excel {
namespace {

// An Excel object stand-in: answers IDispatch and the identifiers it is told to, counts live copies.
class TFakeObject : public TDispatchObject<IDispatch> {
public:
  static inline int Live = 0;
  explicit TFakeObject(std::vector<GUID> Answers = {}) : FAnswers(std::move(Answers)) { ++Live; }
  ~TFakeObject() override { --Live; }

  // The sink is expected only to convert and pass these objects on, so a call made on one fails
  // instead of returning something plausible.
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, std::uint32_t*) override {
    return E_NOTIMPL;
  }
  // The address any interface of this object is handed out at.
  const void* Identity() { return static_cast<IDispatch*>(this); }

protected:
  // Each listed identifier is answered with the object's one IDispatch address, although the class
  // has none of that interface's own methods. A handler here may therefore compare the pointer or
  // check it for null, but must not call a typed member through it. An identifier outside the list
  // gives null, which is how a test builds an object that is not a range.
  void* DoQueryInterface(const IID& riid) noexcept override {
    for (const GUID& G : FAnswers)
      if (IsEqualGUID(G, riid)) return static_cast<IDispatch*>(this);
    return nullptr;
  }

private:
  std::vector<GUID> FAnswers;
};

// Invoke with arguments given in declared order (reversed here into the last-first block).
HRESULT InvokeSink(IDispatch* Sink, DISPID Id, std::vector<OleVariant> Declared,
                   std::uint32_t* ArgErr = nullptr) {
  // Declared {Sheet, Range, Cancel} becomes {Cancel, Range, Sheet}, the order IDispatch::Invoke
  // expects. The variants are copies, but a by-reference one still carries the address of the
  // caller's variable, so a handler's write to Cancel gets through. Block is a local because the
  // sink reads it through a raw pointer until Invoke returns.
  std::vector<OleVariant> Block(Declared.rbegin(), Declared.rend());
  DISPPARAMS Params{Block.data(), nullptr, static_cast<std::uint32_t>(Block.size()), 0};
  return Sink->Invoke(Id, GUID_NULL, 0, DISPATCH_METHOD, &Params, nullptr, nullptr, ArgErr);
}

// ---- The table of the application's events, as published ----------------------------------------
// Kinds: D = IDispatch, W = _Workbook, X = ExcelRange, N = Window, H = Hyperlink, B = WordBool by value,
// C = Cancel by reference.
struct TEventRow {
  const char* Name;
  DISPID Id;
  const char* Kinds;
};
// Written by hand instead of generated from the component's own event list, so the two can be
// checked against each other. The order of rows does not matter, since they are looked up by name;
// a new event needs a row here as well as in the .def file.
const TEventRow Published[] = {
    {"NewWorkbook", 0x61D, "W"},
    {"SheetSelectionChange", 0x616, "DX"},
    {"SheetBeforeDoubleClick", 0x617, "DXC"},
    {"SheetBeforeRightClick", 0x618, "DXC"},
    {"SheetActivate", 0x619, "D"},
    {"SheetDeactivate", 0x61A, "D"},
    {"SheetCalculate", 0x61B, "D"},
    {"SheetChange", 0x61C, "DX"},
    {"WorkbookOpen", 0x61F, "W"},
    {"WorkbookActivate", 0x620, "W"},
    {"WorkbookDeactivate", 0x621, "W"},
    {"WorkbookBeforeClose", 0x622, "WC"},
    {"WorkbookBeforeSave", 0x623, "WBC"},
    {"WorkbookBeforePrint", 0x624, "WC"},
    {"WorkbookNewSheet", 0x625, "WD"},
    {"WorkbookAddinInstall", 0x626, "W"},
    {"WorkbookAddinUninstall", 0x627, "W"},
    {"WindowResize", 0x612, "WN"},
    {"WindowActivate", 0x614, "WN"},
    {"WindowDeactivate", 0x615, "WN"},
    {"SheetFollowHyperlink", 0x73E, "DH"},
};

// What a handler saw: one entry per parameter before ReturnValue ("obj:<n>" for an object, its index
// among the arguments built; "null"; "bool:<v>"; "cancel").
using TSeen = std::vector<std::string>;

// Left undefined on purpose: a handler parameter of a type without a specialization stops the
// build instead of getting a wrong letter. WordBool and WordBool& are separate specializations,
// which is what tells SaveAsUI from Cancel.
template <class T> struct TKindOf;
template <> struct TKindOf<IDispatch*> { static constexpr char K = 'D'; };
template <> struct TKindOf<Excel::_Workbook*> { static constexpr char K = 'W'; };
template <> struct TKindOf<Excel::ExcelRange*> { static constexpr char K = 'X'; };
template <> struct TKindOf<Excel::Window*> { static constexpr char K = 'N'; };
template <> struct TKindOf<Excel::Hyperlink*> { static constexpr char K = 'H'; };
template <> struct TKindOf<WordBool> { static constexpr char K = 'B'; };
template <> struct TKindOf<WordBool&> { static constexpr char K = 'C'; };

// Asked only for object kinds, because RunRow deals with B and C before it gets here. D takes the
// default branch.
GUID IidOfKind(char K) {
  switch (K) {
  case 'W': return Excel::IID__Workbook;
  case 'X': return uuidof<Excel::ExcelRange>();
  case 'N': return uuidof<Excel::Window>();
  case 'H': return uuidof<Excel::Hyperlink>();
  default: return IID_IDispatch;
  }
}

// One row, through its real handler type: builds arguments of the row's kinds, assigns a handler that
// records what it got, sets Cancel and ReturnValue, and invokes the sink with the published DISPID.
struct TRowRun {
  // Compared with the published row, so a handler declared with the wrong parameters fails even if
  // the call itself works.
  std::string Kinds; // from the handler type
  TSeen Seen;        // what the handler saw
  bool Called = false;
  HRESULT Result = S_OK;
  // The by-reference argument points straight at this field, so the TRowRun must stay where it is
  // until Invoke has returned.
  WordBool Cancel = WordFalse;
};

template <class... A> std::string KindsOf() {
  // The braces choose the character-list constructor: _Workbook*, WordBool, WordBool& gives "WBC".
  return std::string{TKindOf<A>::K...};
}

template <class H> struct THandlerArgs;
// Takes the signature apart through partial specialization, so it matches only handlers that
// return void. The tuple keeps references in its element types; without that, Cancel would be
// reported as B.
template <class... A> struct THandlerArgs<TMethodRef<void(A...)>> {
  // All parameters but the trailing HRESULT& ReturnValue.
  template <std::size_t... I> static std::string Kinds(std::index_sequence<I...>) {
    return KindsOf<std::tuple_element_t<I, std::tuple<A...>>...>();
  }
  // For (_Workbook*, WordBool, WordBool&, HRESULT&) the count is 4 - 1 = 3, so the indices 0 to 2
  // are used and ReturnValue gets no letter.
  static std::string Kinds() { return Kinds(std::make_index_sequence<sizeof...(A) - 1>{}); }
};

// Pointers are compared as IDispatch addresses, the form Identity() returns, so "obj:1" means the
// very object built second and not merely one of the right type. A pointer that matches none of
// them reads "stranger". WordTrue is shown as "bool:-1".
template <class T> std::string Describe(const T& V, const std::vector<TFakeObject*>& Objects) {
  if constexpr (std::is_pointer_v<T>) {
    if (!V) return "null";
    for (std::size_t i = 0; i < Objects.size(); ++i)
      if (Objects[i]->Identity() == static_cast<const void*>(static_cast<IDispatch*>(V)))
        return "obj:" + std::to_string(i);
    return "stranger";
  } else {
    return "bool:" + std::to_string(V);
  }
}

// H supplies the parameter list and Set the member function that installs the handler, so one body
// serves all events. Arguments follow the handler's own signature and not the table; a
// disagreement between them shows up later in the comparison of Kinds.
template <class H, class Setter>
TRowRun RunRow(TExcelApplication& App, Setter Set, DISPID Id, HRESULT ReturnCode) {
  TRowRun Run;
  Run.Kinds = THandlerArgs<H>::Kinds();
  std::vector<ComPtr<TFakeObject>> Keep;
  std::vector<TFakeObject*> Objects;
  std::vector<OleVariant> Args;
  for (char K : Run.Kinds) {
    if (K == 'B') {
      Args.push_back(OleVariant(true));
    } else if (K == 'C') {
      Args.push_back(OleVariant::ByRef(VT_BOOL, &Run.Cancel));
    } else {
      auto* O = new TFakeObject({IidOfKind(K)});
      Keep.emplace_back(O);
      Objects.push_back(O);
      Args.push_back(OleVariant(static_cast<IDispatch*>(O)));
    }
  }
  (App.*Set)(H([&](auto&&... P) {
    Run.Called = true;
    // Called once per parameter, left to right. Seen grows by one entry for each parameter before
    // ReturnValue, so its size is the index of the parameter at hand: for "WBC" it is 1 at
    // SaveAsUI and 2 at Cancel.
    auto Record = [&](auto& V) {
      using T = std::remove_reference_t<decltype(V)>;
      // ReturnValue has to be caught first: it has no letter in Kinds, so looking one up for it
      // would run past the last one.
      if constexpr (std::is_same_v<T, HRESULT>) {
        V = ReturnCode;
      } else if constexpr (std::is_same_v<T, WordBool> && !std::is_const_v<T>) {
        // WordBool& is Cancel unless it is the by-value SaveAsUI: the lambda sees both as lvalues, so
        // the kinds string decides.
        const char K = Run.Kinds[Run.Seen.size()];
        if (K == 'C') {
          Run.Seen.push_back("cancel");
          V = WordTrue;
        } else {
          Run.Seen.push_back(Describe(V, Objects));
        }
      } else {
        Run.Seen.push_back(Describe(V, Objects));
      }
    };
    (Record(P), ...);
  }));
  auto Sink = ComPtr<IDispatch>(new TExcelApplicationEvents(App));
  Run.Result = InvokeSink(Sink.Get(), Id, std::move(Args));
  (App.*Set)(H());
  // The handler was taken off the component just before, because it refers to Run and Objects,
  // which do not outlive this function.
  return Run;
}

class EventSinkTest : public ::testing::Test {
protected:
  // Runs after the test body has ended, when the smart pointers local to it have already released
  // their objects.
  void TearDown() override { EXPECT_EQ(TFakeObject::Live, 0) << "fake Excel objects left alive"; }
  std::vector<std::string> Hooked;
  // Declared after Hooked, so the hook is removed before the list it writes to is destroyed.
  TExceptionHandlerScope Hook{[this](const std::exception& E) { Hooked.push_back(E.what()); }};
};

// Runs every event row of the component through its own handler type and setter.
std::map<std::string, TRowRun> RunAllRows(TExcelApplication& App, HRESULT ReturnCode) {
  std::map<std::string, DISPID> Ids;
  for (const TEventRow& R : Published)
    Ids[R.Name] = R.Id;
  std::map<std::string, TRowRun> Runs;
#define OC_EVENT(Name, DispId, ...)                                                                          \
  Runs[#Name] = RunRow<std::remove_cvref_t<decltype(App.Get##Name())>>(App, &TExcelApplication::Set##Name,   \
                                                                       Ids.at(#Name), ReturnCode);
#include "officecomp/excel/ExcelApplicationEvents.def"
  return Runs;
}

TEST_F(EventSinkTest, EveryPublishedEventReachesItsHandlerWithConvertedArguments) {
  TExcelApplication App(nullptr);
  // The code differs from S_OK, so a sink that ignored ReturnValue and simply reported success
  // would fail.
  const auto Runs = RunAllRows(App, 0x00040001);
  // Catches a published event that the component does not have: it would leave Runs one entry
  // short.
  ASSERT_EQ(Runs.size(), std::size(Published));
  for (const TEventRow& Row : Published) {
    SCOPED_TRACE(Row.Name);
    const TRowRun& Run = Runs.at(Row.Name);
    EXPECT_EQ(Run.Kinds, Row.Kinds) << "handler parameters";
    EXPECT_TRUE(Run.Called);
    EXPECT_EQ(Run.Result, 0x00040001) << "ReturnValue is the result of Invoke";
    TSeen Expected;
    int Object = 0;
    for (char K : std::string(Row.Kinds))
      Expected.push_back(K == 'C' ? "cancel" : K == 'B' ? "bool:-1" : "obj:" + std::to_string(Object++));
    // Objects are numbered apart from the other parameters: "DXC" expects obj:0, obj:1, cancel and
    // "WBC" expects obj:0, bool:-1, cancel. Equality therefore also shows that arguments were not
    // swapped.
    EXPECT_EQ(Run.Seen, Expected);
    EXPECT_EQ(Run.Cancel, std::strchr(Row.Kinds, 'C') ? WordTrue : WordFalse) << "Cancel reaches the caller";
  }
}

// A descendant that takes over one dispatcher.
class TOverriding : public TExcelApplication {
public:
  using TExcelApplication::TExcelApplication;
  int Seen = 0;

protected:
  HRESULT DoSheetCalculate(IDispatch* Sh) override {
    ++Seen;
    // The base call runs the assigned handler, which leaves its result at 0, so Invoke is expected
    // to return 0 + 1 = 1. That value can only come from this override.
    return TExcelApplication::DoSheetCalculate(Sh) + 1; // and then the handler, as the base does
  }
};

TEST_F(EventSinkTest, TheSinkCallsTheDispatcherADescendantOverrides) {
  TOverriding App(nullptr);
  int Handled = 0;
  App.SetSheetCalculate([&](IDispatch*, HRESULT&) { ++Handled; });
  auto Sink = ComPtr<IDispatch>(new TExcelApplicationEvents(App));
  EXPECT_EQ(InvokeSink(Sink.Get(), 0x61B, {OleVariant(static_cast<IDispatch*>(nullptr))}), 1);
  EXPECT_EQ(App.Seen, 1);
  EXPECT_EQ(Handled, 1);
}

TEST_F(EventSinkTest, TheSinkServesNoTypeInformationAndNoNames) {
  TExcelApplication App(nullptr);
  auto Sink = ComPtr<IDispatch>(new TExcelApplicationEvents(App));
  // Starts at 7 so that the expected 0 must have been written by the call. Id below starts at 42
  // for the opposite reason: a refused name lookup must leave it alone.
  std::uint32_t Count = 7;
  EXPECT_EQ(Sink->GetTypeInfoCount(&Count), S_OK);
  EXPECT_EQ(Count, 0u);
  ITypeInfo* Info = nullptr;
  EXPECT_EQ(Sink->GetTypeInfo(0, 0, &Info), E_NOTIMPL);
  EXPECT_EQ(Info, nullptr);
  OleNamePtr Name = OleNameArg(u"SheetChange");
  DISPID Id = 42;
  EXPECT_EQ(Sink->GetIDsOfNames(GUID_NULL, &Name, 1, 0, &Id), E_NOTIMPL);
  EXPECT_EQ(Id, 42);
  // The Excel sinks answer IUnknown and IDispatch only, not the event interface.
  EXPECT_TRUE(Sink.As<IUnknown>());
  ComPtr<IUnknown> Events;
  EXPECT_EQ(Sink->QueryInterface(Excel::DIID_AppEvents, Events.ReleaseAndGetVoidAddressOf()), E_NOINTERFACE);
}

TEST_F(EventSinkTest, UnhandledIdentifiersAndEventsWithoutHandlerAnswerOk) {
  TExcelApplication App(nullptr);
  int Calls = 0;
  // Gives the component a handler for a neighbouring event, so that 0x618 is tested on a component
  // that does have handlers. Calls staying 0 also shows that it is not routed to 0x617.
  App.SetSheetBeforeDoubleClick([&](IDispatch*, Excel::ExcelRange*, WordBool&, HRESULT&) { ++Calls; });
  auto Sink = ComPtr<IDispatch>(new TExcelApplicationEvents(App));
  // None of these identifiers is in Published. The string would be a type mismatch for a known
  // event, so S_OK means unknown ones are answered without converting their arguments.
  for (DISPID Id : {0x613, 0x7FFF, 0})
    EXPECT_EQ(InvokeSink(Sink.Get(), Id, {OleVariant(u"junk")}), S_OK) << Id;
  // SheetBeforeRightClick has no handler: S_OK, and the caller's Cancel stays as it was.
  auto* Sheet = new TFakeObject;
  auto* Range = new TFakeObject({uuidof<Excel::ExcelRange>()});
  ComPtr<IDispatch> KeepSheet(Sheet), KeepRange(Range);
  WordBool Cancel = WordTrue;
  EXPECT_EQ(InvokeSink(Sink.Get(), 0x618,
                       {OleVariant(Sheet), OleVariant(Range), OleVariant::ByRef(VT_BOOL, &Cancel)}),
            S_OK);
  EXPECT_EQ(Cancel, WordTrue);
  EXPECT_EQ(Calls, 0);
}

// A component that never had a handler keeps no handler slots: its getters answer unassigned
// handlers, unassigning one makes none, an event reaching it answers S_OK and changes nothing, and
// a handler assigned and taken back again leaves it as before.
TEST_F(EventSinkTest, AComponentWithoutHandlersAnswersEveryEventAndKeepsNone) {
  TExcelApplication App(nullptr);
  EXPECT_FALSE(App.GetSheetBeforeRightClick().Assigned());
  App.SetSheetBeforeRightClick(nullptr);
  EXPECT_FALSE(App.GetSheetBeforeRightClick().Assigned());
  auto Sink = ComPtr<IDispatch>(new TExcelApplicationEvents(App));
  auto* Sheet = new TFakeObject;
  auto* Range = new TFakeObject({uuidof<Excel::ExcelRange>()});
  ComPtr<IDispatch> KeepSheet(Sheet), KeepRange(Range);
  WordBool Cancel = WordTrue;
  // Builds a fresh argument block on each call but refers to the same Cancel, so the variable has
  // to be set again before a delivery whose effect on it is checked.
  auto Deliver = [&] {
    return InvokeSink(Sink.Get(), 0x618,
                      {OleVariant(Sheet), OleVariant(Range), OleVariant::ByRef(VT_BOOL, &Cancel)});
  };
  EXPECT_EQ(Deliver(), S_OK);
  EXPECT_EQ(Cancel, WordTrue);

  int Calls = 0;
  App.SetSheetBeforeRightClick([&](IDispatch*, Excel::ExcelRange*, WordBool& C, HRESULT&) {
    ++Calls;
    // The opposite of the value the caller starts with, so the change can only come from the
    // handler.
    C = WordFalse;
  });
  EXPECT_TRUE(App.GetSheetBeforeRightClick().Assigned());
  EXPECT_EQ(Deliver(), S_OK);
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(Cancel, WordFalse);
  App.SetSheetBeforeRightClick(nullptr);
  EXPECT_FALSE(App.GetSheetBeforeRightClick().Assigned());
  // Put back to true; otherwise the false left by the handler would hide a sink that still wrote
  // to Cancel.
  Cancel = WordTrue;
  EXPECT_EQ(Deliver(), S_OK);
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(Cancel, WordTrue);
}
TEST_F(EventSinkTest, MissingAndMistypedArgumentsEndTheCallBeforeTheHandler) {
  TExcelApplication App(nullptr);
  int Calls = 0;
  App.SetWorkbookBeforeSave([&](Excel::_Workbook*, WordBool, WordBool&, HRESULT&) { ++Calls; });
  auto Sink = ComPtr<IDispatch>(new TExcelApplicationEvents(App));
  auto* Book = new TFakeObject({Excel::IID__Workbook});
  ComPtr<IDispatch> Keep(Book);
  WordBool Cancel = WordFalse;
  struct Case {
    const char* What;
    std::vector<OleVariant> Args;
    HRESULT Expected;
    // Position in declared order counted from 0, not in the reversed block: Cancel is reported as
    // 2 although it sits first in the block.
    std::uint32_t ArgErr;
  };
  // Each case breaks one argument and keeps those before it valid, so the expected position is
  // that of the first failure. In the last case the reference points at Calls, and the final check
  // that Calls is 0 also shows that nothing was written through it.
  const Case Cases[] = {
      {"no arguments", {}, DISP_E_PARAMNOTFOUND, 0},
      {"workbook not an object",
       {OleVariant(u"Book1"), OleVariant(true), OleVariant::ByRef(VT_BOOL, &Cancel)},
       DISP_E_TYPEMISMATCH,
       0},
      {"SaveAsUI not a boolean",
       {OleVariant(Book), OleVariant(u"maybe"), OleVariant::ByRef(VT_BOOL, &Cancel)},
       DISP_E_TYPEMISMATCH,
       1},
      {"Cancel missing", {OleVariant(Book), OleVariant(true)}, DISP_E_PARAMNOTFOUND, 2},
      {"Cancel by value", {OleVariant(Book), OleVariant(true), OleVariant(false)}, DISP_E_TYPEMISMATCH, 2},
      {"Cancel a reference to another type",
       {OleVariant(Book), OleVariant(true), OleVariant::ByRef(VT_I4, &Calls)},
       DISP_E_TYPEMISMATCH,
       2},
  };
  for (const Case& C : Cases) {
    // 99 is no valid position here, so a sink that left the value unset would be noticed.
    std::uint32_t ArgErr = 99;
    EXPECT_EQ(InvokeSink(Sink.Get(), 0x623, C.Args, &ArgErr), C.Expected) << C.What;
    EXPECT_EQ(ArgErr, C.ArgErr) << C.What;
  }
  EXPECT_EQ(Calls, 0);
  // Bad arguments are reported by the returned code alone. An object lacking the required
  // interface goes another way, through the exception hook, as a later test shows.
  EXPECT_TRUE(Hooked.empty());
}

TEST_F(EventSinkTest, BooleansArriveNormalisedAndNullObjectsAsNull) {
  TExcelApplication App(nullptr);
  std::vector<WordBool> SaveAsUI;
  std::vector<bool> NullBook;
  App.SetWorkbookBeforeSave([&](Excel::_Workbook* Wb, WordBool S, WordBool&, HRESULT&) {
    SaveAsUI.push_back(S);
    NullBook.push_back(Wb == nullptr);
  });
  auto Sink = ComPtr<IDispatch>(new TExcelApplicationEvents(App));
  WordBool Cancel = WordFalse;
  // The four inputs must arrive as WordTrue, WordFalse, WordTrue, WordFalse, so a handler may
  // compare with WordTrue directly. The workbook is a null object each time, which is not a type
  // mismatch: the handler still runs and has to expect a null pointer.
  for (OleVariant S :
       {OleVariant(true), OleVariant(false), OleVariant::FromBool(1), OleVariant(std::int32_t{0})})
    EXPECT_EQ(
        InvokeSink(Sink.Get(), 0x623,
                   {OleVariant(static_cast<IDispatch*>(nullptr)), S, OleVariant::ByRef(VT_BOOL, &Cancel)}),
        S_OK);
  EXPECT_EQ(SaveAsUI, (std::vector<WordBool>{WordTrue, WordFalse, WordTrue, WordFalse}));
  EXPECT_EQ(NullBook, (std::vector<bool>(4, true)));
}

TEST_F(EventSinkTest, AnObjectWithoutTheNamedInterfaceIsNotDeliveredAndGoesToTheHook) {
  TExcelApplication App(nullptr);
  int Calls = 0;
  App.SetSheetChange([&](IDispatch*, Excel::ExcelRange*, HRESULT&) { ++Calls; });
  auto Sink = ComPtr<IDispatch>(new TExcelApplicationEvents(App));
  auto* Sheet = new TFakeObject;
  // Built without an identifier list, so the query for ExcelRange fails. The sheet before it
  // converts, yet the handler must not run with only part of its arguments.
  auto* NotARange = new TFakeObject;
  ComPtr<IDispatch> K1(Sheet), K2(NotARange);
  EXPECT_EQ(InvokeSink(Sink.Get(), 0x61C, {OleVariant(Sheet), OleVariant(NotARange)}), E_UNEXPECTED);
  EXPECT_EQ(Calls, 0);
  EXPECT_EQ(Hooked, (std::vector<std::string>{"Interface not supported"}));
  EXPECT_EQ(Sheet->RefCount(), 1u); // the temporaries went
  EXPECT_EQ(NotARange->RefCount(), 1u);
}

TEST_F(EventSinkTest, AHandlerThatRaisesReachesTheHookAndItsCodeTheCaller) {
  TExcelApplication App(nullptr);
  // EOleSysError carries an HRESULT, which becomes the result of Invoke. EExcelError on the next
  // line carries none, and the caller gets E_UNEXPECTED. In both cases the message reaches the
  // hook and the exception does not leave the sink.
  App.SetSheetActivate([](IDispatch*, HRESULT&) { throw EOleSysError(E_ACCESSDENIED); });
  App.SetSheetDeactivate([](IDispatch*, HRESULT&) { throw EExcelError("handler failed"); });
  auto Sink = ComPtr<IDispatch>(new TExcelApplicationEvents(App));
  auto* Sheet = new TFakeObject;
  ComPtr<IDispatch> Keep(Sheet);
  EXPECT_EQ(InvokeSink(Sink.Get(), 0x619, {OleVariant(Sheet)}), E_ACCESSDENIED);
  EXPECT_EQ(InvokeSink(Sink.Get(), 0x61A, {OleVariant(Sheet)}), E_UNEXPECTED);
  EXPECT_EQ(Hooked, (std::vector<std::string>{"Access is denied", "handler failed"}));
  ClearErrorInfo();
  EXPECT_EQ(Sheet->RefCount(), 1u);
}

// ---- A hand-written event source ------------------------------------------------------------------

class TSource : public TComObject<IConnectionPointContainer> {
public:
  // The only point offered, so Point() can dereference its lookup without a check, and asking for
  // DIID_WorkbookEvents finds nothing.
  TSource() : FPoints(*this) { FPoints.AddConnectionPoint(Excel::DIID_AppEvents); }
  HRESULT OFFICECOMP_STDCALL EnumConnectionPoints(IEnumConnectionPoints** e) override {
    return FPoints.EnumConnectionPoints(e);
  }
  HRESULT OFFICECOMP_STDCALL FindConnectionPoint(const IID& riid, IConnectionPoint** cp) override {
    return FPoints.FindConnectionPoint(riid, cp);
  }
  TConnectionPoint& Point() { return *FPoints.Find(Excel::DIID_AppEvents); }

private:
  TConnectionPointContainer FPoints;
};

// The application's sink, counted.
class TCountedSink : public TExcelApplicationEvents {
public:
  // Separate from the count in TFakeObject and not looked at by TearDown; the test using it checks
  // it at each stage.
  static inline int Live = 0;
  explicit TCountedSink(TExcelApplication& App) : TExcelApplicationEvents(App) { ++Live; }
  ~TCountedSink() override { --Live; }
};

TEST_F(EventSinkTest, TheConnectionAloneKeepsTheSinkAlive) {
  // Declared before Source and so destroyed after it: a sink still connected at the end would
  // refer to a component that still exists.
  TExcelApplication App(nullptr);
  std::vector<std::string> Seen;
  App.SetSheetCalculate([&](IDispatch* Sh, HRESULT&) { Seen.push_back(Sh ? "sheet" : "null"); });
  ComPtr<TSource> Source(new TSource);
  std::uint32_t Cookie = 0;
  // The sink is created inside the call and no pointer to it comes back, so the source's
  // connection is the only thing that can hold it. Cookie receives the connection's identifier,
  // with 0 meaning not connected.
  ConnectEventSink<TCountedSink>(App, Source->UnknownSelf(), Excel::DIID_AppEvents, Cookie);
  ASSERT_NE(Cookie, 0u);
  EXPECT_EQ(TCountedSink::Live, 1);
  EXPECT_EQ(Source->Point().Fire(0x61B, {OleVariant(static_cast<IDispatch*>(nullptr))}), S_OK);
  EXPECT_EQ(Seen, (std::vector<std::string>{"null"}));
  // Also sets Cookie back to 0, which the last step relies on: its check for 0 would otherwise see
  // the old connection's value.
  components::DisconnectEventSink(Source->UnknownSelf(), Excel::DIID_AppEvents, Cookie);
  EXPECT_EQ(Cookie, 0u);
  EXPECT_EQ(TCountedSink::Live, 0) << "disconnection releases the last reference";
  // A source without the point: the cookie stays 0 and nothing raises.
  ConnectEventSink<TCountedSink>(App, Source->UnknownSelf(), Excel::DIID_WorkbookEvents, Cookie);
  EXPECT_EQ(Cookie, 0u);
  EXPECT_EQ(TCountedSink::Live, 0) << "a sink that could not connect is gone";
}

} // namespace
} // namespace officecomp::excel
