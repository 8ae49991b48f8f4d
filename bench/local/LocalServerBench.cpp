// What the process boundary costs (Windows, the system's runtime): one live property read through the
// Excel application component against the double in this process and against the double in a server
// process of its own, each next to the same typed call made directly on the double's application, so
// the component's own cost can be seen beside the boundary's. A plain timing loop (Google Benchmark is
// not built for this target): each measure is the median of its repetitions, in nanoseconds a read.
//   local_bench [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "officecomp/automation/Automation.h"
#include "officecomp/automation/ComInit.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/office/excel/ExcelDouble.h"
#include "officecomp/office/local/LocalServer.h"

using namespace officecomp;
namespace xl = officecomp::office::excel;
namespace lc = officecomp::office::local;
using officecomp::excel::TExcelApplication;

namespace {

volatile int Sink = 0;

// The median time of one call, in ns, over `repetitions` runs of `calls` calls each; `between` runs
// after each run, untimed (the double's journal is cleared there).
double Median(int repetitions, int calls, const std::function<void()>& call,
              const std::function<void()>& between) {
  std::vector<double> runs;
  for (int r = 0; r < repetitions; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
      call();
    const auto end = std::chrono::steady_clock::now();
    runs.push_back(std::chrono::duration<double, std::nano>(end - start).count() / calls);
    between();
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

struct Measures {
  double Component, Direct;
};

Measures InProcess(int repetitions) {
  std::shared_ptr<xl::ExcelServer> server;
  auto registration =
      xl::RegisterExcelDouble({u"16.0", [&](xl::ExcelServer& s) { server = s.shared_from_this(); }});
  TExcelApplication app(nullptr);
  app.SetActive(true);
  ComPtr<Excel::_Application> excel = server->Application();
  auto clear = [&] { server->Journal().Clear(); };
  const int calls = 4000;
  Measures m{};
  m.Component = Median(
      repetitions, calls, [&] { Sink = Sink + app.GetDisplayAlerts(); }, clear);
  m.Direct = Median(
      repetitions, calls,
      [&] {
        WordBool v = 0;
        if (FAILED(excel->get_DisplayAlerts(0, &v))) std::abort();
        Sink = Sink + v;
      },
      clear);
  excel = nullptr;
  app.SetActive(false);
  return m;
}

Measures OutOfProcess(int repetitions) {
  std::shared_ptr<lc::LocalDoubleServer> server;
  auto registration = lc::RegisterLocalExcelDouble({u"16.0", [&](const auto& s) { server = s; }});
  TExcelApplication app(nullptr);
  app.SetActive(true);
  // The same typed call on a second server process's application, through the same kind of proxy.
  auto direct = lc::LaunchLocalServer(lc::DoubleKind::Excel);
  ComPtr<Excel::_Application> excel =
      IntfCast<Excel::_Application>(lc::StartApplication(*direct, u"16.0").Get());
  const int calls = 300;
  Measures m{};
  m.Component = Median(
      repetitions, calls, [&] { Sink = Sink + app.GetDisplayAlerts(); }, [&] { server->ClearJournal(); });
  m.Direct = Median(
      repetitions, calls,
      [&] {
        WordBool v = 0;
        if (FAILED(excel->get_DisplayAlerts(0, &v))) std::abort();
        Sink = Sink + v;
      },
      [&] { direct->ClearJournal(); });
  excel = nullptr;
  app.SetActive(false);
  return m;
}

} // namespace

int main(int argc, char** argv) try {
  TComInitializer com;
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const Measures here = InProcess(repetitions);
  const Measures there = OutOfProcess(repetitions);
  std::printf("live read of DisplayAlerts, median of %d runs, ns a read:\n", repetitions);
  std::printf("  in process:     component %10.0f   typed call on the double %10.0f   ratio %.2f\n",
              here.Component, here.Direct, here.Component / here.Direct);
  std::printf("  out of process: component %10.0f   typed call on the double %10.0f   ratio %.2f\n",
              there.Component, there.Direct, there.Component / there.Direct);
  std::printf("  the process boundary: a read through the component out of process / in process: %.0f\n",
              there.Component / here.Component);
  std::printf("  the component's own cost out of process: %.0f ns of %.0f (%.1f%%)\n",
              there.Component - there.Direct, there.Component,
              100.0 * (there.Component - there.Direct) / there.Component);
  return 0;
} catch (const std::exception& e) {
  std::fprintf(stderr, "local_bench: %s\n", e.what());
  return 1;
}
