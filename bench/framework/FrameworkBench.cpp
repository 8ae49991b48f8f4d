// Cost of destroying an owner of N components of each kind (plain, listening for removals, and the
// Excel and Word components when they are built: siblings dying with their owner are not told, and a
// component leaves its parent's lists from their end), and form-file writing and reading in
// components/s and bytes/s, text and binary; building N plain components in code and reading forms of N
// components of each kind (plain, listening for removals, the Excel application component): each must
// be linear, and after the runs the program prints the ratio of 10,000 to 1,000 for each (10 is linear;
// 12 is the limit we hold to). The heap is kept across the runs (KeepHeap.h).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "officecomp/framework/Filer.h"
#include "Forms.h"
#include "../KeepHeap.h"

namespace officecomp {
namespace {

using namespace bench;

// The two formats, each as a pair of writer and reader.
struct TText {
  static std::string Write(TComponent* root) { return ComponentToText(root); }
  static TComponent* Read(const std::string& text) { return ReadComponentFromText(text, nullptr); }
};
struct TBinary {
  static std::vector<std::uint8_t> Write(TComponent* root) { return ComponentToBinary(root); }
  static TComponent* Read(const std::vector<std::uint8_t>& data) {
    return ReadComponentFromBinary(data, nullptr);
  }
};

template <class Format> void BM_Write(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto form = MakeForm(n);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto data = Format::Write(form.get());
    bytes = data.size();
    benchmark::DoNotOptimize(data);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Write<TText>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<TBinary>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Building N plain components in code: each insertion passes the earlier ones by.
void BM_BuildPlain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto form = std::make_unique<TComponent>(nullptr);
    for (int i = 0; i < n; ++i)
      new TComponent(form.get());
    benchmark::DoNotOptimize(form.get());
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildPlain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Destroying an owner of N components of one kind: siblings dying with their owner are not told, and a
// component leaving a partner of many (its parent) finds itself at the end of the partner's list.
template <class Form> void BM_Destroy(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto form = Form::Make(n);
    state.ResumeTiming();
    form.reset();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Destroy<TPlainForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Destroy<TListeningForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
#ifdef OFFICECOMP_BENCH_EXCEL
BENCHMARK(BM_Destroy<TExcelForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Destroy<TExcelWorkbookForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Destroy<TExcelWorksheetForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
#endif
#ifdef OFFICECOMP_BENCH_WORD
BENCHMARK(BM_Destroy<TWordForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
#endif

// Reading a form of plain components (made by their class factory, which knows they do not listen),
// of components listening for removals, and of Excel application components.
template <class Format, class Form> void BM_Read(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto data = Format::Write(Form::Make(n).get());
  for (auto _ : state) {
    std::unique_ptr<TComponent> form(Format::Read(data));
    benchmark::DoNotOptimize(form.get());
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Read<TText, TPlainForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<TBinary, TPlainForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<TText, TListeningForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<TBinary, TListeningForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
#ifdef OFFICECOMP_BENCH_EXCEL
BENCHMARK(BM_Read<TText, TExcelForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<TBinary, TExcelForm>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif

// Calling a typed handler: the hot path of event delivery.
struct TSink {
  void Handle(std::int32_t v, HRESULT& r) { r = v; }
};
void BM_CallHandler(benchmark::State& state) {
  TSink sink;
  TMethodRef<void(std::int32_t, HRESULT&)> h = MethodOf<&TSink::Handle>(&sink);
  HRESULT r = 0;
  std::int32_t i = 0;
  for (auto _ : state) {
    h(++i, r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CallHandler);

// Prints as usual and remembers each run's time per iteration (the median when repeated).
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Times; // in milliseconds
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median")
        Times[r.run_name.function_name + "/" + r.run_name.args] =
            r.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
  }
};

} // namespace
} // namespace officecomp

int main(int argc, char** argv) {
  officecomp::bench::KeepHeapAcrossRuns();
  benchmark::Initialize(&argc, argv);
  officecomp::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\ngrowth from 1,000 to 10,000 components (10 is linear; repeat the runs for medians):\n");
  const char* const names[][2] = {
      {"BM_BuildPlain", "building plain components in code"},
      {"BM_Destroy<TPlainForm>", "destroying an owner of plain components"},
      {"BM_Destroy<TListeningForm>", "destroying an owner of components listening for removals"},
      {"BM_Destroy<TExcelForm>", "destroying an owner of Excel application components"},
      {"BM_Destroy<TExcelWorkbookForm>", "destroying an owner of Excel workbook components"},
      {"BM_Destroy<TExcelWorksheetForm>", "destroying an owner of Excel worksheet components"},
      {"BM_Destroy<TWordForm>", "destroying an owner of Word application components"},
      {"BM_Read<TText, TPlainForm>", "reading plain components, text"},
      {"BM_Read<TBinary, TPlainForm>", "reading plain components, binary"},
      {"BM_Read<TText, TListeningForm>", "reading components listening for removals, text"},
      {"BM_Read<TBinary, TListeningForm>", "reading components listening for removals, binary"},
      {"BM_Read<TText, TExcelForm>", "reading Excel application components, text"},
      {"BM_Read<TBinary, TExcelForm>", "reading Excel application components, binary"},
  };
  for (const auto& [name, text] : names) {
    auto small = reporter.Times.find(std::string(name) + "/1000");
    auto large = reporter.Times.find(std::string(name) + "/10000");
    if (small == reporter.Times.end() || large == reporter.Times.end() || small->second == 0) continue;
    std::printf("  %-60s %5.1f  (%.3g ms / %.3g ms)\n", text, large->second / small->second, large->second,
                small->second);
  }
  benchmark::Shutdown();
  return 0;
}
