// What reaching Excel's members by dispatch costs. A live property read and write through
// TExcelApplication (family gate, locale, the typed member's Invoke with the DISPID kept for the held
// object, result coercion and check) and through the typed member alone, against a hand-written Invoke
// by a DISPID looked up once, on the same Excel double; the first call on an object no typed reference
// held (a fresh object each time: the reference taken, GetIDsOfNames, Invoke) against a later call on a
// held one; and the double's own cost per journalled call: the same hand-written Invoke (a read, and a
// put of a text) on the double against a minimal server that answers it with no journal, fault plan or
// version gate. After the runs it prints the ratios and that cost.
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/office/excel/ExcelDouble.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace officecomp;
using namespace officecomp::excel;
namespace xl = officecomp::office::excel;

namespace {

// The double keeps a journal of every call; every side of a comparison clears it on the same schedule.
constexpr int JournalClearEvery = 4096;

struct TActiveApplication {
  std::shared_ptr<xl::ExcelServer> Server;
  xl::ExcelDoubleRegistration Registration =
      xl::RegisterExcelDouble({u"16.0", [this](xl::ExcelServer& S) { Server = S.shared_from_this(); }});
  TExcelApplication App{nullptr};
  int Calls = 0;
  TActiveApplication() { App.SetActive(true); }
  ~TActiveApplication() {
    App.SetActive(false);
    Server.reset();
  }
  void Counted() {
    if (++Calls == JournalClearEvery) {
      Calls = 0;
      Server->Journal().Clear();
    }
  }
};

void BM_LiveReadThroughComponent(benchmark::State& State) {
  TActiveApplication A;
  for (auto _ : State) {
    benchmark::DoNotOptimize(A.App.GetDisplayAlerts());
    A.Counted();
  }
}
BENCHMARK(BM_LiveReadThroughComponent);

void BM_HandWrittenInvoke(benchmark::State& State) {
  TActiveApplication A;
  ComPtr<IDispatch> Excel = A.Server->Application().As<IDispatch>();
  const DISPID Id = DispGetIDOfName(Excel.Get(), u"DisplayAlerts");
  for (auto _ : State) {
    DISPPARAMS None;
    OleVariant Result;
    EXCEPINFO Info;
    const HRESULT hr = Excel->Invoke(Id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &None, &Result, &Info, nullptr);
    if (FAILED(hr) || Result.VType() != VT_BOOL) State.SkipWithError("call failed");
    benchmark::DoNotOptimize(Result.AsBool());
    A.Counted();
  }
}
BENCHMARK(BM_HandWrittenInvoke);

// A server answering the two members the benchmarks call, and nothing else: a switch on the DISPID, the
// flags and arguments checked, the value converted and kept. What any server's Invoke costs at least.
class TMinimalServer : public TDispatchObject<IDispatch> {
public:
  TMinimalServer(DISPID Alerts, DISPID Caption) : FAlertsId(Alerts), FCaptionId(Caption) {}
  HRESULT Invoke(DISPID Id, const IID&, LCID, std::uint16_t Flags, DISPPARAMS* Params, OleVariant* Result,
                 EXCEPINFO*, std::uint32_t* ArgErr) override {
    if (Id == FAlertsId && (Flags & DISPATCH_PROPERTYGET)) {
      if (Params && Params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
      if (Result) *Result = OleVariant::FromBool(FAlerts);
      return S_OK;
    }
    if (Id == FCaptionId && (Flags & DISPATCH_PROPERTYPUT)) {
      if (!Params || Params->cArgs != 1 || Params->cNamedArgs != 1 || !Params->rgdispidNamedArgs ||
          Params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
        return DISP_E_PARAMNOTFOUND;
      OleVariant Value;
      if (FAILED(VariantChangeType(Value, Params->rgvarg[0], VT_BSTR))) {
        if (ArgErr) *ArgErr = 0;
        return DISP_E_TYPEMISMATCH;
      }
      FCaption = std::move(Value);
      if (Result) Result->Clear();
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

private:
  DISPID FAlertsId, FCaptionId;
  WordBool FAlerts = WordTrue;
  OleVariant FCaption;
};

// The same read as BM_HandWrittenInvoke on the minimal server, with the same journal clearing beside it.
void BM_MinimalServerGet(benchmark::State& State) {
  TActiveApplication A;
  ComPtr<IDispatch> Excel = A.Server->Application().As<IDispatch>();
  ComPtr<IDispatch> Minimal(new TMinimalServer(DispGetIDOfName(Excel.Get(), u"DisplayAlerts"),
                                               DispGetIDOfName(Excel.Get(), u"Caption")));
  const DISPID Id = DispGetIDOfName(Excel.Get(), u"DisplayAlerts");
  for (auto _ : State) {
    DISPPARAMS None;
    OleVariant Result;
    EXCEPINFO Info;
    const HRESULT hr =
        Minimal->Invoke(Id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &None, &Result, &Info, nullptr);
    if (FAILED(hr) || Result.VType() != VT_BOOL) State.SkipWithError("call failed");
    benchmark::DoNotOptimize(Result.AsBool());
    A.Counted();
  }
}
BENCHMARK(BM_MinimalServerGet);

// A put of a 12-character text by a hand-written Invoke: the journal keeps the argument.
void PutCaption(benchmark::State& State, IDispatch* Target, DISPID Id, TActiveApplication& A) {
  const OleVariant Caption(u"Sales report");
  for (auto _ : State) {
    OleVariant Value = Caption;
    DISPID Named = DISPID_PROPERTYPUT;
    DISPPARAMS Params;
    Params.rgvarg = &Value;
    Params.rgdispidNamedArgs = &Named;
    Params.cArgs = 1;
    Params.cNamedArgs = 1;
    EXCEPINFO Info;
    if (FAILED(Target->Invoke(Id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &Params, nullptr, &Info, nullptr)))
      State.SkipWithError("call failed");
    A.Counted();
  }
}

void BM_HandWrittenPut(benchmark::State& State) {
  TActiveApplication A;
  ComPtr<IDispatch> Excel = A.Server->Application().As<IDispatch>();
  PutCaption(State, Excel.Get(), DispGetIDOfName(Excel.Get(), u"Caption"), A);
}
BENCHMARK(BM_HandWrittenPut);

void BM_MinimalServerPut(benchmark::State& State) {
  TActiveApplication A;
  ComPtr<IDispatch> Excel = A.Server->Application().As<IDispatch>();
  const DISPID Id = DispGetIDOfName(Excel.Get(), u"Caption");
  ComPtr<IDispatch> Minimal(new TMinimalServer(DispGetIDOfName(Excel.Get(), u"DisplayAlerts"), Id));
  PutCaption(State, Minimal.Get(), Id, A);
}
BENCHMARK(BM_MinimalServerPut);

// The typed member on a reference that keeps the object's DISPIDs, after its first call.
void BM_TypedMemberLaterCall(benchmark::State& State) {
  TActiveApplication A;
  ComPtr<Excel::_Application> Excel = A.Server->Application();
  for (auto _ : State) {
    WordBool Value = 0;
    if (FAILED(Excel->get_DisplayAlerts(0, &Value))) State.SkipWithError("call failed");
    benchmark::DoNotOptimize(Value);
    A.Counted();
  }
}
BENCHMARK(BM_TypedMemberLaterCall);

// A workbook of many sheets, each a fresh object whenever its last reference went: the first calls.
struct TSheets {
  static constexpr int Count = 256;
  TActiveApplication& A;
  ComPtr<IDispatch> Sheets;
  explicit TSheets(TActiveApplication& Active) : A(Active) {
    const std::string Book = A.Server->NewWorkbook();
    for (int i = 1; i < Count; ++i)
      A.Server->AddSheet(Book);
    ComPtr<IDispatch> Excel = A.Server->Application().As<IDispatch>();
    ComPtr<IDispatch> Workbook = DispGetByName(Excel.Get(), u"ActiveWorkbook").ToDispatch();
    Sheets = DispGetByName(Workbook.Get(), u"Worksheets").ToDispatch();
    A.Server->Journal().Clear();
  }
  // The sheets' objects as nothing typed holds them: made by the double when asked for.
  std::vector<ComPtr<IDispatch>> Fresh() const {
    std::vector<ComPtr<IDispatch>> All;
    for (int i = 1; i <= Count; ++i)
      All.push_back(DispGetByName(Sheets.Get(), u"Item", {OleVariant(i)}).ToDispatch());
    return All;
  }
};

// A typed member's later call on a sheet: the DISPID kept for the held object.
void BM_SheetLaterCall(benchmark::State& State) {
  TActiveApplication A;
  TSheets Sheets(A);
  ComPtr<Excel::_Worksheet> Sheet(static_cast<Excel::_Worksheet*>(Sheets.Fresh().front().Get()));
  for (auto _ : State) {
    WordBool Value = 0;
    if (FAILED(Sheet->get_EnableCalculation(&Value))) State.SkipWithError("call failed");
    benchmark::DoNotOptimize(Value);
    A.Counted();
  }
}
BENCHMARK(BM_SheetLaterCall);

// The same member as the first call on an object that no typed reference held before, a fresh object
// each time: the reference is taken (the object enters the table of held objects), the name is looked
// up, the call made, the reference dropped (the entry goes). The sheets are fetched between the runs of
// 256 calls, with the clock stopped.
void BM_SheetFirstCall(benchmark::State& State) {
  TActiveApplication A;
  TSheets Sheets(A);
  std::vector<ComPtr<IDispatch>> Batch = Sheets.Fresh();
  std::size_t Next = 0;
  for (auto _ : State) {
    if (Next == Batch.size()) {
      State.PauseTiming();
      Batch.clear(); // the sheets' objects go: the next ones are new
      Batch = Sheets.Fresh();
      Next = 0;
      State.ResumeTiming();
    }
    ComPtr<Excel::_Worksheet> Sheet(static_cast<Excel::_Worksheet*>(Batch[Next++].Get()));
    WordBool Value = 0;
    if (FAILED(Sheet->get_EnableCalculation(&Value))) State.SkipWithError("call failed");
    benchmark::DoNotOptimize(Value);
    A.Counted();
  }
}
BENCHMARK(BM_SheetFirstCall);

// ---- Writes: the component, the typed member and a hand-written Invoke putting the same Boolean ----

void BM_LivePutThroughComponent(benchmark::State& State) {
  TActiveApplication A;
  int i = 0;
  for (auto _ : State) {
    A.App.SetDisplayAlerts(++i & 1 ? WordTrue : WordFalse);
    A.Counted();
  }
}
BENCHMARK(BM_LivePutThroughComponent);

void BM_TypedMemberPut(benchmark::State& State) {
  TActiveApplication A;
  ComPtr<Excel::_Application> Excel = A.Server->Application();
  int i = 0;
  for (auto _ : State) {
    if (FAILED(Excel->put_DisplayAlerts(0, ++i & 1 ? WordTrue : WordFalse))) State.SkipWithError("call failed");
    A.Counted();
  }
}
BENCHMARK(BM_TypedMemberPut);

void BM_HandWrittenPutBool(benchmark::State& State) {
  TActiveApplication A;
  ComPtr<IDispatch> Excel = A.Server->Application().As<IDispatch>();
  const DISPID Id = DispGetIDOfName(Excel.Get(), u"DisplayAlerts");
  int i = 0;
  for (auto _ : State) {
    OleVariant Value = OleVariant::FromBool(++i & 1 ? WordTrue : WordFalse);
    DISPID Named = DISPID_PROPERTYPUT;
    DISPPARAMS Params;
    Params.rgvarg = &Value;
    Params.rgdispidNamedArgs = &Named;
    Params.cArgs = 1;
    Params.cNamedArgs = 1;
    EXCEPINFO Info;
    if (FAILED(Excel->Invoke(Id, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &Params, nullptr, &Info, nullptr)))
      State.SkipWithError("call failed");
    A.Counted();
  }
}
BENCHMARK(BM_HandWrittenPutBool);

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
  auto Time = [&](const char* Name) {
    auto It = Reporter.Times.find(Name);
    return It == Reporter.Times.end() ? 0.0 : It->second;
  };
  auto Ratio = [&](const char* Slow, const char* Fast) {
    return Time(Fast) == 0 ? 0.0 : Time(Slow) / Time(Fast);
  };
  std::printf("\nagainst a hand-written Invoke by DISPID on the double (target: typed at most 1.15, the "
              "component at most 1.2):\n");
  std::printf("  a live read, typed member / Invoke:          %.2f\n",
              Ratio("BM_TypedMemberLaterCall", "BM_HandWrittenInvoke"));
  std::printf("  a live read, component / Invoke:             %.2f\n",
              Ratio("BM_LiveReadThroughComponent", "BM_HandWrittenInvoke"));
  std::printf("  a live write, typed member / Invoke:         %.2f\n",
              Ratio("BM_TypedMemberPut", "BM_HandWrittenPutBool"));
  std::printf("  a live write, component / Invoke:            %.2f\n",
              Ratio("BM_LivePutThroughComponent", "BM_HandWrittenPutBool"));
  std::printf("the first call on a fresh object / a later call on a held one: %.2f (%.0f ns against %.0f ns)\n",
              Ratio("BM_SheetFirstCall", "BM_SheetLaterCall"), Time("BM_SheetFirstCall"),
              Time("BM_SheetLaterCall"));
  std::printf(
      "the double's own cost per journalled call (its Invoke less a minimal server's), a read / a put "
      "of a text: %.0f ns / %.0f ns\n",
      Time("BM_HandWrittenInvoke") - Time("BM_MinimalServerGet"),
      Time("BM_HandWrittenPut") - Time("BM_MinimalServerPut"));
  benchmark::Shutdown();
  return 0;
}
