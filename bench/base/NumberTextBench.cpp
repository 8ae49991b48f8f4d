// The text forms of numbers against <charconv>: each benchmark converts the same values as its
// baseline, which calls std::to_chars / std::from_chars directly on a stack buffer. The form-writer
// pairs write one object of float properties, the baseline appending the same names and
// <charconv> digits by hand. After the runs it prints every ratio.
#include "officecomp/base/SysUtils.h"
#include "officecomp/framework/FormFile.h"
#include "../NumberValues.h"

#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace officecomp {
namespace {

using bench::Doubles;
using bench::Integers;
using bench::kValues;

// Built once and kept, so BM_StrToInt and BM_IntFromChars parse the very same strings, and making
// them is not repeated in each iteration.
const std::vector<std::string>& IntegerTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (std::int32_t v : Integers())
      t.push_back(std::to_string(v));
    return t;
  }();
  return texts;
}

void BM_IntToStr(benchmark::State& state) {
  for (auto _ : state)
    for (std::int32_t v : Integers())
      benchmark::DoNotOptimize(IntToStr(v));
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_IntToStr);

void BM_IntToChars(benchmark::State& state) {
  // Ample for the 11 characters of the longest 32-bit integer, so r.ec is not checked.
  char buf[24];
  for (auto _ : state)
    for (std::int32_t v : Integers()) {
      auto r = std::to_chars(buf, buf + sizeof buf, v);
      benchmark::DoNotOptimize(r.ptr);
      // The line above lets the buffer's address escape; this one makes the compiler assume that
      // its memory is read. Without the pair it could drop the digits as never used, and the
      // baseline would look too fast.
      benchmark::ClobberMemory();
    }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_IntToChars);

void BM_StrToInt(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& t : IntegerTexts())
      benchmark::DoNotOptimize(StrToInt(t));
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_StrToInt);

void BM_IntFromChars(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& t : IntegerTexts()) {
      // Parsing takes a pointer range and needs no terminator. The error code is ignored because
      // each text comes from std::to_string of an int32.
      std::int32_t v = 0;
      std::from_chars(t.data(), t.data() + t.size(), v);
      benchmark::DoNotOptimize(v);
    }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_IntFromChars);

void BM_FloatToStr(benchmark::State& state) {
  for (auto _ : state)
    for (double v : Doubles())
      benchmark::DoNotOptimize(FloatToStr(v));
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_FloatToStr);

// FloatToStr's 15 significant digits.
void BM_FloatToChars15(benchmark::State& state) {
  char buf[40];
  for (auto _ : state)
    for (double v : Doubles()) {
      // Drops trailing zeros, so 0.8 gives "0.8". The longest result, with sign, point and a
      // three-digit exponent, is 22 characters.
      auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
      benchmark::DoNotOptimize(r.ptr);
      benchmark::ClobberMemory();
    }
  state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_FloatToChars15);

// --- the form writer's floats ---

enum class TKind { Extended, Double, Single };

// Makes one object with 1024 properties, P0 to P1023, all of the given kind. The Doubles() values
// stay below 1e11, so narrowing them to float loses digits but cannot overflow.
TFormObject FloatForm(TKind kind) {
  TFormObject o;
  o.ClassName = "TF";
  std::size_t i = 0;
  for (double v : Doubles()) {
    std::string name = "P" + std::to_string(i++);
    TFormValue value = kind == TKind::Extended ? TFormValue::MakeExtended(static_cast<long double>(v))
                       : kind == TKind::Double ? TFormValue::MakeDouble(v)
                                               : TFormValue::MakeSingle(static_cast<float>(v));
    o.Properties.push_back({name, value, 0});
  }
  return o;
}

void WriteForm(benchmark::State& state, TKind kind) {
  // Built before the loop, so that only the writing is timed.
  const TFormObject form = FloatForm(kind);
  for (auto _ : state)
    benchmark::DoNotOptimize(WriteFormText(form));
  state.SetItemsProcessed(state.iterations() * kValues);
}

// The least a writer does: the same lines with the digits <charconv> gives (16 significant for an
// Extended, the shortest for a Double or Single).
void WriteByHand(benchmark::State& state, TKind kind) {
  // The form must hold the same kind as the branch below picks: std::get throws when the payload
  // has another type.
  const TFormObject form = FloatForm(kind);
  for (auto _ : state) {
    // A new string for each pass, so allocation and growth count as part of the baseline's work.
    std::string out;
    // A first block only. Even the shortest line, such as "  P0 = 0", takes 10 bytes with its line
    // end, so 1024 lines pass 10 KB and the string still has to grow.
    out.reserve(4096);
    out += "object TF\r\n";
    for (const auto& p : form.Properties) {
      out += "  ";
      out += p.Name;
      out += " = ";
      // The shortest form of a double has at most 24 characters, so none of the three conversions
      // can run out of room.
      char buf[64];
      std::to_chars_result r{};
      // Scientific with precision 15 writes one digit before the point and 15 after it, and keeps
      // zeros: 155.25 becomes 1.552500000000000e+02. Casting back to double loses nothing, since
      // the values started as doubles.
      if (kind == TKind::Extended)
        r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(p.Value.AsFloat()),
                          std::chars_format::scientific, 15);
      else if (kind == TKind::Double)
        r = std::to_chars(buf, buf + sizeof buf, std::get<double>(p.Value.Payload));
      else
        r = std::to_chars(buf, buf + sizeof buf, std::get<float>(p.Value.Payload));
      // to_chars writes no terminator, so r.ptr marks the end of the digits.
      out.append(buf, r.ptr);
      out += "\r\n";
    }
    out += "end\r\n";
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

// BENCHMARK takes a function with the state as its sole parameter, hence a thin wrapper for each
// kind and side. The wrappers' names are also the keys main looks up.
void BM_WriteExtendedText(benchmark::State& s) {
  WriteForm(s, TKind::Extended);
}
void BM_WriteExtendedByHand(benchmark::State& s) {
  WriteByHand(s, TKind::Extended);
}
void BM_WriteDoubleText(benchmark::State& s) {
  WriteForm(s, TKind::Double);
}
void BM_WriteDoubleByHand(benchmark::State& s) {
  WriteByHand(s, TKind::Double);
}
void BM_WriteSingleText(benchmark::State& s) {
  WriteForm(s, TKind::Single);
}
void BM_WriteSingleByHand(benchmark::State& s) {
  WriteByHand(s, TKind::Single);
}
BENCHMARK(BM_WriteExtendedText);
BENCHMARK(BM_WriteExtendedByHand);
BENCHMARK(BM_WriteDoubleText);
BENCHMARK(BM_WriteDoubleByHand);
BENCHMARK(BM_WriteSingleText);
BENCHMARK(BM_WriteSingleByHand);

// Prints as usual and remembers each benchmark's time per iteration (the median when repeated).
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Times;
  // Single runs and the median share one key. The median is reported later and therefore wins; the
  // other aggregates are skipped.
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
  // Gives 0.00 when either benchmark did not run, for example under a filter, or when the
  // baseline's time is zero.
  auto ratio = [&](const char* ours, const char* baseline) {
    auto o = reporter.Times.find(ours), b = reporter.Times.find(baseline);
    return o == reporter.Times.end() || b == reporter.Times.end() || b->second == 0 ? 0.0
                                                                                    : o->second / b->second;
  };
  // The library's benchmark comes first, its baseline second. The names must equal the function
  // names and start with "BM_", because the printing below skips three characters: "BM_IntToStr"
  // appears as "IntToStr".
  const std::pair<const char*, const char*> pairs[] = {
      {"BM_IntToStr", "BM_IntToChars"},
      {"BM_StrToInt", "BM_IntFromChars"},
      {"BM_FloatToStr", "BM_FloatToChars15"},
      {"BM_WriteExtendedText", "BM_WriteExtendedByHand"},
      {"BM_WriteDoubleText", "BM_WriteDoubleByHand"},
      {"BM_WriteSingleText", "BM_WriteSingleByHand"},
  };
  std::printf("\nagainst the <charconv> baseline of the same run (target: at most 2):\n");
  for (const auto& [ours, baseline] : pairs)
    std::printf("  %-22s / %-24s %5.2f\n", ours + 3, baseline + 3, ratio(ours, baseline));
  benchmark::Shutdown();
  return 0;
}
