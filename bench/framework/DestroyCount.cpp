// Builds a form of N components of one kind, destroys it, builds it again and destroys it in
// DestroyForm: run under callgrind collecting only inside DestroyForm (destroy-instructions.sh does),
// it gives the instructions one destruction of N components takes, the library's and the C
// library's. The heap is treated as in framework_bench (KeepHeap.h).
//   framework_destroy_count <kind> <n>   kind: plain, listening, excel, workbook, worksheet, word
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Forms.h"
#include "../KeepHeap.h"

namespace {

using namespace officecomp;

[[gnu::noinline]] void DestroyForm(std::unique_ptr<TComponent>& form) {
  form.reset();
}

template <class Form> int Run(int n) {
  for (int round = 0; round < 2; ++round) { // the first round leaves the heap as a benchmark finds it
    auto form = Form::Make(n);
    if (round == 1) DestroyForm(form);
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  officecomp::bench::KeepHeapAcrossRuns();
  if (argc != 3 || std::atoi(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: framework_destroy_count <kind> <n>\n");
    return 2;
  }
  const char* kind = argv[1];
  const int n = std::atoi(argv[2]);
  using namespace officecomp::bench;
  if (!std::strcmp(kind, "plain")) return Run<TPlainForm>(n);
  if (!std::strcmp(kind, "listening")) return Run<TListeningForm>(n);
#ifdef OFFICECOMP_BENCH_EXCEL
  if (!std::strcmp(kind, "excel")) return Run<TExcelForm>(n);
  if (!std::strcmp(kind, "workbook")) return Run<TExcelWorkbookForm>(n);
  if (!std::strcmp(kind, "worksheet")) return Run<TExcelWorksheetForm>(n);
#endif
#ifdef OFFICECOMP_BENCH_WORD
  if (!std::strcmp(kind, "word")) return Run<TWordForm>(n);
#endif
  std::fprintf(stderr, "framework_destroy_count: no kind '%s' in this build\n", kind);
  return 2;
}
