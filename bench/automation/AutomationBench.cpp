// Costs on the runtime's hot paths: making and copying variants (a short string against
// std::u16string, measured in the same run; the program prints both ratios at the end), coercing
// them, numbers to text and back through a variant and StringToWide (each against <charconv> or a
// widening copy in the same run, ratios printed at the end), a late-bound call with arguments, and
// firing an event with a by-reference Cancel to a connected sink.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "officecomp/automation/Automation.h"
#include "../NumberValues.h"

namespace officecomp {
namespace {

// A dispatch object whose Invoke does the least possible: one argument fetch and a result.
class TBenchDispatch : public TDispatchObject<IDispatch, IConnectionPointContainer> {
public:
  // Members are built in declaration order, so FPoints already exists when this binds Point to the
  // connection point it hands back. Moving Point above FPoints would call into an object not yet
  // constructed.
  TBenchDispatch() : Point(FPoints.AddConnectionPoint(IID_IDispatch)) {}
  // The table is built at the first call and shared by all instances. BM_DispCallTwoArgs passes
  // 279 directly, while BM_GetIDOfName goes through the name.
  const TDispatchTable* DispatchTable() const noexcept override {
    static const TDispatchTable table{{u"Value", 6}, {u"Calculate", 279}};
    return &table;
  }
  // The DISPID is ignored, so the same body answers the late-bound call with 279 and the event
  // with 1559. DISPPARAMS stores arguments last first: for {3, by-ref Cancel}, position 0 fetches
  // the 3 while rgvarg[0] is the Cancel, which is set to True. For {1, EmptyParam}, rgvarg[0] is
  // not by reference and nothing is written. The cast counts on a by-reference last argument being
  // a VT_BOOL, as it is in BM_FireWithCancel.
  HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS* dp, OleVariant* result, EXCEPINFO*,
                 std::uint32_t* argErr) override {
    OleVariant v;
    if (dp->cArgs) {
      if (HRESULT hr = DispGetParam(dp, 0, VT_I4, &v, argErr); FAILED(hr)) return hr;
      if (dp->rgvarg[0].IsByRef()) *static_cast<WordBool*>(dp->rgvarg[0].RefPtr()) = WordTrue;
    }
    // Without arguments v is still empty, and so is the result. A caller that wants no result may
    // pass null.
    if (result) *result = v;
    return S_OK;
  }
  // Both container methods forward to FPoints, which lets InterfaceConnect reach the same point
  // that Point.Fire uses.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** e) override { return FPoints.EnumConnectionPoints(e); }
  HRESULT FindConnectionPoint(const IID& i, IConnectionPoint** p) override {
    return FPoints.FindConnectionPoint(i, p);
  }

private:
  // Must stay declared before Point, whose initializer uses it.
  TConnectionPointContainer FPoints{*this};

public:
  TConnectionPoint& Point;
};

void BM_CopyScalar(benchmark::State& state) {
  OleVariant v(42);
  for (auto _ : state) {
    // The copy dies at the end of each pass, so the time covers copying and destroying together.
    // The same holds for the other copy and make benchmarks.
    OleVariant c = v;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CopyScalar);

// A short string as the components pass them (an address, a sheet name).
const char16_t* const ShortText = u"Sheet1!A1:B2";

void BM_MakeString(benchmark::State& state) {
  const char16_t* text = ShortText;
  // Hides the pointer's value from the compiler, which could otherwise work out the text's length
  // at compile time and make the loop cheaper than a real call. BM_MakeU16String does the same, to
  // keep the two sides comparable.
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
    // The 12 characters exceed the 7 that libstdc++ keeps inside a std::u16string, so there this
    // side pays for a heap block as well.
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

// Copying an interface variant means counting a reference up and, when the copy dies, down again,
// instead of duplicating data.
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
  // The two argument variants are made inside the loop, so building and destroying them is part of
  // the measured call. No name lookup is, because the DISPID is given.
  for (auto _ : state)
    benchmark::DoNotOptimize(DispCall(obj.Get(), 279, {OleVariant(1), EmptyParam}));
}
BENCHMARK(BM_DispCallTwoArgs);

void BM_GetIDOfName(benchmark::State& state) {
  ComPtr<IDispatch> obj(new TBenchDispatch);
  // The name is in lower case while the table holds "Calculate", so an exact comparison would not
  // find it.
  for (auto _ : state)
    benchmark::DoNotOptimize(DispGetIDOfName(obj.Get(), u"calculate"));
}
BENCHMARK(BM_GetIDOfName);

// Source and sink are two objects of the same class. The source keeps its concrete type because
// Point is not reachable through IDispatch.
void BM_FireWithCancel(benchmark::State& state) {
  ComPtr<TBenchDispatch> source(new TBenchDispatch);
  ComPtr<IDispatch> sink(new TBenchDispatch);
  std::uint32_t cookie = 0;
  InterfaceConnect(source->UnknownSelf(), IID_IDispatch, sink.Get(), cookie);
  for (auto _ : state) {
    // Reset on each pass, since the sink's Invoke sets it to True through the by-reference
    // argument. It must outlive the Fire call, which carries its address.
    WordBool cancel = WordFalse;
    benchmark::DoNotOptimize(source->Point.Fire(1559, {OleVariant(3), OleVariant::ByRef(VT_BOOL, &cancel)}));
  }
  // Ends the connection with the cookie that InterfaceConnect filled in, after the timed loop.
  InterfaceDisconnect(source->UnknownSelf(), IID_IDispatch, cookie);
}
BENCHMARK(BM_FireWithCancel);

// ---- Variants and text: numbers to text and back, against <charconv> with the widening ----------------

using bench::Doubles;
using bench::Integers;
using bench::kValues;

// The same values as string variants, in the variant's text form.
template <class T> std::vector<OleVariant> TextsOf(const std::vector<T>& values) {
  std::vector<OleVariant> texts;
  for (T v : values)
    texts.emplace_back(OleVariant(v).ToWideString());
  return texts;
}

// The baselines: <charconv> on a stack buffer, each character widened into the WideString, and back.
WideString Widened(const char* first, const char* last) {
  // Widening by plain conversion is enough because <charconv> writes ASCII characters.
  return WideString(first, last);
}
// Narrows by cutting each character to a char, which is right for the ASCII texts of TextsOf. Text
// beyond 64 characters would be cut off, but a 32-bit integer needs at most 11. The error code is
// not looked at: text that is no number leaves v at 0.
template <class T> T FromNarrowed(const OleVariant& text) {
  const std::u16string_view w = text.AsBstr();
  char buf[64];
  const std::size_t n = std::min(w.size(), sizeof buf);
  for (std::size_t i = 0; i < n; ++i)
    buf[i] = static_cast<char>(w[i]);
  T v{};
  std::from_chars(buf, buf + n, v);
  return v;
}

void BM_Int32ToText(benchmark::State& state) {
  for (auto _ : state)
    for (std::int32_t v : Integers())
      benchmark::DoNotOptimize(OleVariant(v).ToWideString());
  // One iteration converts all kValues numbers, so the reported time is for 1024 conversions; the
  // item count gives the rate per number. Ratios are unaffected, as both sides loop over the same
  // values.
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_Int32ToText);

void BM_Int32ToCharsWidened(benchmark::State& state) {
  // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room and
  // r.ec needs no check.
  char buf[24];
  for (auto _ : state)
    for (std::int32_t v : Integers()) {
      auto r = std::to_chars(buf, buf + sizeof buf, v);
      benchmark::DoNotOptimize(Widened(buf, r.ptr));
    }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_Int32ToCharsWidened);

void BM_TextToInt32(benchmark::State& state) {
  // The texts are made before the loop, so only the parsing is timed.
  const std::vector<OleVariant> texts = TextsOf(Integers());
  for (auto _ : state)
    for (const OleVariant& t : texts)
      benchmark::DoNotOptimize(t.ToInt32());
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_TextToInt32);

void BM_NarrowedFromCharsInt32(benchmark::State& state) {
  const std::vector<OleVariant> texts = TextsOf(Integers());
  for (auto _ : state)
    for (const OleVariant& t : texts)
      benchmark::DoNotOptimize(FromNarrowed<std::int32_t>(t));
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_NarrowedFromCharsInt32);

void BM_DoubleToText(benchmark::State& state) {
  for (auto _ : state)
    for (double v : Doubles())
      benchmark::DoNotOptimize(OleVariant(v).ToWideString());
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_DoubleToText);

// The variant's text of a Double has 15 significant digits.
void BM_DoubleToCharsWidened(benchmark::State& state) {
  // With 15 significant digits the longest form has a sign, a point and an exponent such as e+308:
  // 22 characters, which fit.
  char buf[40];
  for (auto _ : state)
    for (double v : Doubles()) {
      // The general format drops trailing zeros, so 155.25 stays "155.25" and is not padded to 15
      // digits.
      auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
      benchmark::DoNotOptimize(Widened(buf, r.ptr));
    }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_DoubleToCharsWidened);

void BM_TextToDouble(benchmark::State& state) {
  // Fifteen digits do not always give back the exact double, but BM_NarrowedFromCharsDouble parses
  // texts made the same way, so both sides do the same work.
  const std::vector<OleVariant> texts = TextsOf(Doubles());
  for (auto _ : state)
    for (const OleVariant& t : texts)
      benchmark::DoNotOptimize(t.ToDouble());
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_TextToDouble);

void BM_NarrowedFromCharsDouble(benchmark::State& state) {
  const std::vector<OleVariant> texts = TextsOf(Doubles());
  for (auto _ : state)
    for (const OleVariant& t : texts)
      benchmark::DoNotOptimize(FromNarrowed<double>(t));
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_NarrowedFromCharsDouble);

// StringToWide of ASCII text (36 characters, a path), against copying it widened character by character.
const std::string AsciiText = "C:\\Reports\\2026\\Quarterly sales.xlsx";

void BM_StringToWide(benchmark::State& state) {
  const std::string& text = AsciiText;
  for (auto _ : state)
    benchmark::DoNotOptimize(StringToWide(text));
}
BENCHMARK(BM_StringToWide);

void BM_WideningCopy(benchmark::State& state) {
  const std::string& text = AsciiText;
  // Converting char by char gives the right text for ASCII only; other bytes would need decoding,
  // so AsciiText must stay ASCII.
  for (auto _ : state)
    benchmark::DoNotOptimize(WideString(text.begin(), text.end()));
}
BENCHMARK(BM_WideningCopy);

// Prints as usual and remembers each benchmark's time per iteration (the median when repeated).
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  // Keyed by the bare function name, which is what main looks up.
  std::map<std::string, double> Times;
  // With repetitions, the aggregates are reported after the single runs, so the median overwrites
  // the last repetition's time. Mean and deviation are passed over.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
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
  // The names must match the registered functions exactly. A benchmark left out, for example by a
  // filter, gives 0.00 instead of a division by zero. With 150 ns against 100 ns the result is
  // 1.50, so a value above 1 means the first one is slower.
  auto ratio = [&](const char* slow, const char* fast) {
    auto s = reporter.Times.find(slow), f = reporter.Times.find(fast);
    return s == reporter.Times.end() || f == reporter.Times.end() || f->second == 0 ? 0.0
                                                                                    : s->second / f->second;
  };
  std::printf("\nshort string variant / std::u16string: make %.2f, copy %.2f\n",
              ratio("BM_MakeString", "BM_MakeU16String"), ratio("BM_CopyString", "BM_CopyU16String"));
  std::printf("variant and text / <charconv> with the widening (target: at most 2):\n");
  std::printf("  Integer to text %.2f, text to Integer %.2f, Double to text %.2f, text to Double %.2f\n",
              ratio("BM_Int32ToText", "BM_Int32ToCharsWidened"),
              ratio("BM_TextToInt32", "BM_NarrowedFromCharsInt32"),
              ratio("BM_DoubleToText", "BM_DoubleToCharsWidened"),
              ratio("BM_TextToDouble", "BM_NarrowedFromCharsDouble"));
  std::printf("StringToWide of %zu ASCII characters / a widening copy (target: at most 1.5): %.2f\n",
              officecomp::AsciiText.size(), ratio("BM_StringToWide", "BM_WideningCopy"));
  benchmark::Shutdown();
  return 0;
}
