// Costs on the runtime's hot paths: making and copying variants (a short string against
// std::u16string, measured in the same run; the program prints both ratios at the end), coercing
// them, a late-bound call with arguments, and firing an event with a by-reference Cancel to a
// connected sink.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "officecomp/automation/Automation.h"

namespace officecomp {
namespace {

// A dispatch object whose Invoke does the least possible: one argument fetch and a result.
class TBenchDispatch : public TDispatchObject<IDispatch, IConnectionPointContainer> {
public:
  TBenchDispatch() : Point(FPoints.AddConnectionPoint(IID_IDispatch)) {}
  // The table is static, so every instance shares one and building it is left out of the timed
  // loops after its first use. BM_GetIDOfName searches it by name, while BM_DispCallTwoArgs passes
  // 279 directly.
  const TDispatchTable* DispatchTable() const noexcept override {
    static const TDispatchTable table{{u"Value", 6}, {u"Calculate", 279}};
    return &table;
  }
  // The DISPID and flags are ignored, so the same class can stand as the callee of a late-bound
  // call and as the sink of an event.
  HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS* dp, OleVariant* result, EXCEPINFO*,
                 std::uint32_t* argErr) override {
    OleVariant v;
    // Arguments lie in rgvarg in reverse order, while DispGetParam counts from the first one
    // written. For the event's {3, by-reference Cancel}, position 0 yields 3 and rgvarg[0] is the
    // Cancel. The cast needs a by-reference last argument to point to a WordBool, as
    // BM_FireWithCancel passes. Without arguments the result stays an empty variant.
    if (dp->cArgs) {
      if (HRESULT hr = DispGetParam(dp, 0, VT_I4, &v, argErr); FAILED(hr)) return hr;
      if (dp->rgvarg[0].IsByRef()) *static_cast<WordBool*>(dp->rgvarg[0].RefPtr()) = WordTrue;
    }
    if (result) *result = v;
    return S_OK;
  }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** e) override { return FPoints.EnumConnectionPoints(e); }
  HRESULT FindConnectionPoint(const IID& i, IConnectionPoint** p) override {
    return FPoints.FindConnectionPoint(i, p);
  }

private:
  // Must stay declared above Point: members are initialized in declaration order, and Point is
  // bound to what FPoints.AddConnectionPoint returns.
  TConnectionPointContainer FPoints{*this};

public:
  TConnectionPoint& Point;
};

// The copy goes out of scope inside the loop, so its destruction is timed with it, here and in the
// other copy and make benchmarks.
void BM_CopyScalar(benchmark::State& state) {
  OleVariant v(42);
  for (auto _ : state) {
    OleVariant c = v;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CopyScalar);

// A short string as the components pass them (an address, a sheet name).
const char16_t* const ShortText = u"Sheet1!A1:B2";

void BM_MakeString(benchmark::State& state) {
  const char16_t* text = ShortText;
  // Hides the pointer from the optimizer, which could otherwise work out the text's length at
  // compile time.
  benchmark::DoNotOptimize(text);
  for (auto _ : state) {
    OleVariant v(text);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_MakeString);

void BM_MakeU16String(benchmark::State& state) {
  const char16_t* text = ShortText;
  benchmark::DoNotOptimize(text);
  for (auto _ : state) {
    // The text has 12 units, more than the 7 that libstdc++ and the Microsoft library store inside
    // a std::u16string, so with those this baseline includes a heap allocation.
    std::u16string s(text);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_MakeU16String);

void BM_CopyString(benchmark::State& state) {
  OleVariant v(ShortText);
  for (auto _ : state) {
    OleVariant c = v;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CopyString);

void BM_CopyU16String(benchmark::State& state) {
  std::u16string s(ShortText);
  for (auto _ : state) {
    std::u16string c = s;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CopyU16String);

void BM_CopyDispatch(benchmark::State& state) {
  ComPtr<IDispatch> obj(new TBenchDispatch);
  OleVariant v(obj);
  for (auto _ : state) {
    OleVariant c = v;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CopyDispatch);

void BM_ToInt32FromString(benchmark::State& state) {
  OleVariant v(u"12345");
  for (auto _ : state)
    benchmark::DoNotOptimize(v.ToInt32());
}
BENCHMARK(BM_ToInt32FromString);

void BM_ToStringFromDouble(benchmark::State& state) {
  OleVariant v(1234.5678);
  for (auto _ : state)
    benchmark::DoNotOptimize(v.ToString());
}
BENCHMARK(BM_ToStringFromDouble);

void BM_DispCallTwoArgs(benchmark::State& state) {
  ComPtr<IDispatch> obj(new TBenchDispatch);
  // The argument list is built within the timed expression, so making both variants counts as part
  // of the call.
  for (auto _ : state)
    benchmark::DoNotOptimize(DispCall(obj.Get(), 279, {OleVariant(1), EmptyParam}));
}
BENCHMARK(BM_DispCallTwoArgs);

// The name is asked for in lower case while the table spells it Calculate, so the lookup has to
// match without regard to case.
void BM_GetIDOfName(benchmark::State& state) {
  ComPtr<IDispatch> obj(new TBenchDispatch);
  for (auto _ : state)
    benchmark::DoNotOptimize(DispGetIDOfName(obj.Get(), u"calculate"));
}
BENCHMARK(BM_GetIDOfName);

void BM_FireWithCancel(benchmark::State& state) {
  ComPtr<TBenchDispatch> source(new TBenchDispatch);
  ComPtr<IDispatch> sink(new TBenchDispatch);
  std::uint32_t cookie = 0;
  // Connected once, before timing starts; the cookie received here is what the disconnect after
  // the loop needs.
  InterfaceConnect(source->UnknownSelf(), IID_IDispatch, sink.Get(), cookie);
  for (auto _ : state) {
    // Reset on each pass because the sink writes WordTrue through the reference.
    WordBool cancel = WordFalse;
    benchmark::DoNotOptimize(source->Point.Fire(1559, {OleVariant(3), OleVariant::ByRef(VT_BOOL, &cancel)}));
  }
  InterfaceDisconnect(source->UnknownSelf(), IID_IDispatch, cookie);
}
BENCHMARK(BM_FireWithCancel);

// Prints as usual and remembers each benchmark's time per iteration (the median when repeated).
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions the single runs arrive first and the median later under the same function
    // name, so the median overwrites them. Other aggregates, such as the mean, are passed over.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
        Times[r.run_name.function_name] = r.GetAdjustedRealTime();
  }
};

} // namespace
} // namespace officecomp

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  officecomp::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Gives 0.0 when either benchmark did not run, for example because a filter left it out, or when
  // the divisor is zero. Times of 30 and 20 give 1.50.
  auto ratio = [&](const char* slow, const char* fast) {
    auto s = reporter.Times.find(slow), f = reporter.Times.find(fast);
    return s == reporter.Times.end() || f == reporter.Times.end() || f->second == 0 ? 0.0
                                                                                    : s->second / f->second;
  };
  std::printf("\nshort string variant / std::u16string: make %.2f, copy %.2f\n",
              ratio("BM_MakeString", "BM_MakeU16String"), ratio("BM_CopyString", "BM_CopyU16String"));
  benchmark::Shutdown();
  return 0;
}
