// What the components add on the hot paths. A live property read through TExcelApplication (family
// gate, locale, result check) against the same typed call made directly on the Excel double; a live
// range read through TExcelRange (late-bound by DISPID) against the same Invoke on the same object;
// and one event delivered through the sink's Invoke (table lookup, argument fetch, dispatcher,
// handler) against calling the handler directly and against a hand-written minimal Invoke that
// fetches the same argument and calls the same handler. After the runs it prints the ratios.
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/excel/ExcelRange.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"
#include "officecomp/office/excel/ExcelDouble.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace officecomp;
using namespace officecomp::excel;
namespace xl = officecomp::office::excel;

namespace {

// The double keeps a journal of every call; both sides of a comparison clear it on the same schedule.
constexpr int JournalClearEvery = 4096;

struct TActiveApplication {
  std::shared_ptr<xl::ExcelServer> Server;
  xl::ExcelDoubleRegistration Registration =
      xl::RegisterExcelDouble({u"16.0", [this](xl::ExcelServer& S) { Server = S.shared_from_this(); }});
  TExcelApplication App{nullptr};
  TActiveApplication() { App.SetActive(true); }
  ~TActiveApplication() {
    App.SetActive(false);
    Server.reset();
  }
};

void BM_LiveReadThroughComponent(benchmark::State& State) {
  TActiveApplication A;
  int n = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(A.App.GetDisplayAlerts());
    if (++n == JournalClearEvery) {
      n = 0;
      A.Server->Journal().Clear();
    }
  }
}
BENCHMARK(BM_LiveReadThroughComponent);

void BM_LiveReadOnTheDouble(benchmark::State& State) {
  TActiveApplication A;
  ComPtr<Excel::_Application> Excel = A.Server->Application();
  int n = 0;
  for (auto _ : State) {
    WordBool Value = 0;
    if (FAILED(Excel->get_DisplayAlerts(0, &Value))) State.SkipWithError("call failed");
    benchmark::DoNotOptimize(Value);
    if (++n == JournalClearEvery) {
      n = 0;
      A.Server->Journal().Clear();
    }
  }
}
BENCHMARK(BM_LiveReadOnTheDouble);

// The whole tree down to an active range on B2, which holds a number.
struct TActiveRange {
  std::shared_ptr<xl::ExcelServer> Server;
  xl::ExcelDoubleRegistration Registration =
      xl::RegisterExcelDouble({u"16.0", [this](xl::ExcelServer& S) { Server = S.shared_from_this(); }});
  TExcelApplication App{nullptr};
  TExcelWorkbook Book{nullptr};
  TExcelWorksheet Sheet{nullptr};
  TExcelRange Range{nullptr};
  TActiveRange() {
    Book.SetParent(&App);
    Sheet.SetParent(&Book);
    Sheet.SetWorksheetName(u"Sheet1");
    Range.SetParent(&Sheet);
    Range.SetRange(OleVariant(u"B2"));
    Range.SetValue(OleVariant(42.5));
    Range.SetActive(true);
  }
  ~TActiveRange() {
    App.SetActive(false);
    Server.reset();
  }
};

// Range.Value through the component: a late-bound read by DISPID 6 with EmptyParam.
void BM_RangeReadThroughComponent(benchmark::State& State) {
  TActiveRange A;
  int n = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(A.Range.GetValue());
    if (++n == JournalClearEvery) {
      n = 0;
      A.Server->Journal().Clear();
    }
  }
}
BENCHMARK(BM_RangeReadThroughComponent);

// The same Invoke made directly on the same range object of the double, its result checked.
void BM_RangeReadOnTheDouble(benchmark::State& State) {
  TActiveRange A;
  IDispatch* Range = A.Range.ExcelRange();
  int n = 0;
  for (auto _ : State) {
    OleVariant Args[1] = {EmptyParam};
    DISPPARAMS Params{Args, nullptr, 1, 0};
    OleVariant Value;
    EXCEPINFO Info{};
    std::uint32_t ArgErr = 0;
    if (FAILED(Range->Invoke(0x6, GUID_NULL, 0, DISPATCH_PROPERTYGET, &Params, &Value, &Info, &ArgErr)))
      State.SkipWithError("call failed");
    benchmark::DoNotOptimize(Value);
    if (++n == JournalClearEvery) {
      n = 0;
      A.Server->Journal().Clear();
    }
  }
}
BENCHMARK(BM_RangeReadOnTheDouble);

// A sheet object for the event's argument.
class TSheet : public TDispatchObject<IDispatch> {
public:
  HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS*, OleVariant*, EXCEPINFO*,
                 std::uint32_t*) override {
    return E_NOTIMPL;
  }
};

void BM_EventThroughSink(benchmark::State& State) {
  TExcelApplication App(nullptr);
  std::int64_t Count = 0;
  App.SetSheetCalculate([&](IDispatch* Sh, HRESULT&) { Count += Sh != nullptr; });
  ComPtr<IDispatch> Sink(new TExcelApplicationEvents(App));
  ComPtr<IDispatch> Sheet(new TSheet);
  OleVariant Args[1] = {OleVariant(Sheet.Get())};
  DISPPARAMS Params{Args, nullptr, 1, 0};
  for (auto _ : State) {
    HRESULT hr = Sink->Invoke(0x61B, GUID_NULL, 0, DISPATCH_METHOD, &Params, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(hr);
  }
  benchmark::DoNotOptimize(Count);
}
BENCHMARK(BM_EventThroughSink);

// The least an Invoke can do for the same event: find it, fetch its one argument, call the same handler.
class THandWrittenSink : public TComObject<IDispatch> {
public:
  explicit THandWrittenSink(const TApplicationSheetCalculateEvent& Handler) : FHandler(Handler) {}
  HRESULT GetTypeInfoCount(std::uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const char16_t* const*, std::uint32_t, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT Invoke(DISPID Id, const IID&, LCID, std::uint16_t, DISPPARAMS* Params, OleVariant*, EXCEPINFO*,
                 std::uint32_t*) override {
    if (Id != 0x61B) return S_OK;
    if (!Params || !Params->rgvarg || Params->cArgs < 1) return DISP_E_PARAMNOTFOUND;
    const OleVariant& Sh = Params->rgvarg[Params->cArgs - 1];
    if (Sh.VType() != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    HRESULT ReturnValue = S_OK;
    if (FHandler.Assigned()) FHandler(Sh.AsDispatch(), ReturnValue);
    return ReturnValue;
  }

private:
  const TApplicationSheetCalculateEvent& FHandler;
};

void BM_EventThroughHandWrittenInvoke(benchmark::State& State) {
  std::int64_t Count = 0;
  TApplicationSheetCalculateEvent Handler([&](IDispatch* Sh, HRESULT&) { Count += Sh != nullptr; });
  ComPtr<IDispatch> Sink(new THandWrittenSink(Handler));
  ComPtr<IDispatch> Sheet(new TSheet);
  OleVariant Args[1] = {OleVariant(Sheet.Get())};
  DISPPARAMS Params{Args, nullptr, 1, 0};
  for (auto _ : State) {
    HRESULT hr = Sink->Invoke(0x61B, GUID_NULL, 0, DISPATCH_METHOD, &Params, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(hr);
  }
  benchmark::DoNotOptimize(Count);
}
BENCHMARK(BM_EventThroughHandWrittenInvoke);

void BM_HandlerCalledDirectly(benchmark::State& State) {
  std::int64_t Count = 0;
  TApplicationSheetCalculateEvent Handler([&](IDispatch* Sh, HRESULT&) { Count += Sh != nullptr; });
  ComPtr<IDispatch> Sheet(new TSheet);
  IDispatch* Sh = Sheet.Get();
  for (auto _ : State) {
    HRESULT ReturnValue = S_OK;
    benchmark::DoNotOptimize(Sh);
    Handler(Sh, ReturnValue);
    benchmark::DoNotOptimize(ReturnValue);
  }
  benchmark::DoNotOptimize(Count);
}
BENCHMARK(BM_HandlerCalledDirectly);

// Prints as usual and remembers each benchmark's time per iteration (the median when repeated).
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& R : Runs)
      if (R.run_type == Run::RT_Iteration || R.aggregate_name == "median")
        Times[R.run_name.function_name] = R.GetAdjustedRealTime();
  }
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  auto Ratio = [&](const char* Slow, const char* Fast) {
    auto S = Reporter.Times.find(Slow), F = Reporter.Times.find(Fast);
    return S == Reporter.Times.end() || F == Reporter.Times.end() || F->second == 0 ? 0.0
                                                                                    : S->second / F->second;
  };
  std::printf("\nlive property read, component / direct call on the double: %.2f\n",
              Ratio("BM_LiveReadThroughComponent", "BM_LiveReadOnTheDouble"));
  std::printf("live range read, component / the same Invoke on the double: %.2f (target 1.2 or less)\n",
              Ratio("BM_RangeReadThroughComponent", "BM_RangeReadOnTheDouble"));
  std::printf("event, through the sink / handler called directly:        %.2f\n",
              Ratio("BM_EventThroughSink", "BM_HandlerCalledDirectly"));
  std::printf("event, through the sink / a hand-written minimal Invoke:   %.2f (target 1.5 or less)\n",
              Ratio("BM_EventThroughSink", "BM_EventThroughHandWrittenInvoke"));
  benchmark::Shutdown();
  return 0;
}
