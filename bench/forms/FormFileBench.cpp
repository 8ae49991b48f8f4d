// Form-file throughput: reading and writing the text and the binary format, in bytes/s on the largest
// files of the conformance corpus and in objects/s on a generated form of many objects.
#include "officecomp/framework/FormFile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace officecomp {
namespace {

namespace fs = std::filesystem;

// The largest corpus files: a designer-written .dfm full of binary data, a large .lfm, a .dfm of
// strings and collections.
const char* const kCorpusFiles[] = {"18-issrc-IDE.ImagesModule.dfm", "32-t2tierp2-UMenu.lfm",
                                    "06-wisdompcb-form_EquiMainAnal.dfm"};

// Binary mode keeps the line endings and the byte count as they are on disk. A file that cannot be
// opened gives an empty string, because the first read fails with a count of zero.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string data;
  char buffer[1 << 16];
  // The last block is usually short: read() then reports failure, but gcount() still holds the
  // bytes it got, so they are appended. The next read on the failed stream gets zero bytes and
  // ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    data.append(buffer, static_cast<std::size_t>(in.gcount()));
  return data;
}

// A form of `count` controls in panels of 100, each with the usual mix of properties.
std::string GeneratedForm(int count) {
  std::string s = "object MainForm: TMainForm\n  Caption = 'Generated'\n";
  // Integer division drops an incomplete panel: a count of 250 gives two panels and 200 controls.
  for (int p = 0; p < count / 100; ++p) {
    s += "  object Panel" + std::to_string(p) + ": TPanel\n    Align = alTop\n";
    for (int i = 0; i < 100; ++i) {
      // The number runs on across the panels, so control names stay unique: panel 3, i = 7 gives
      // Edit307 with Top = 307, Left = 56 and TabOrder = 7.
      std::string n = std::to_string(p * 100 + i);
      s += "    object Edit" + n + ": TEdit\n      Left = " + std::to_string(i * 8) + "\n      Top = " + n +
           "\n      Width = 121\n      Hint = 'Field '#39 + '" + n +
           "'#39\n      Font.Style = [fsBold]\n"
           "      Ratio = 0.500000000000000000\n      TabOrder = " +
           std::to_string(i) +
           "\n      OnChange = EditChange\n"
           "    end\n";
    }
    s += "  end\n";
  }
  return s + "end\n";
}

// Counts the object itself and everything below it; the form generated for 10000 controls gives 1
// + 100 + 10000 = 10101.
int CountObjects(const TFormObject& o) {
  int n = 1;
  for (const auto& c : o.Children)
    n += CountObjects(c);
  return n;
}

enum class TOp { ReadText, WriteText, ReadBinary, WriteBinary };

// The tree and the binary image are made before the loop, so each iteration times a single
// conversion and none of its preparation.
void Run(benchmark::State& state, const std::string& text, TOp op) {
  const TFormObject tree = ReadFormText(text);
  const std::string binary = WriteFormBinary(tree);
  std::size_t bytes = 0;
  for (auto _ : state) {
    switch (op) {
    case TOp::ReadText:
      benchmark::DoNotOptimize(ReadFormText(text));
      bytes += text.size();
      break;
    case TOp::WriteText:
      benchmark::DoNotOptimize(WriteFormText(tree));
      // Writing is charged with the size of the source text, not of the text produced, so both
      // text rates share one base.
      bytes += text.size();
      break;
    case TOp::ReadBinary:
      benchmark::DoNotOptimize(ReadFormBinary(binary));
      bytes += binary.size();
      break;
    case TOp::WriteBinary:
      benchmark::DoNotOptimize(WriteFormBinary(tree));
      bytes += binary.size();
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetItemsProcessed(state.iterations() * CountObjects(tree));
  state.counters["objects"] = CountObjects(tree);
}

const std::pair<const char*, TOp> kOps[] = {{"ReadText", TOp::ReadText},
                                            {"WriteText", TOp::WriteText},
                                            {"ReadBinary", TOp::ReadBinary},
                                            {"WriteBinary", TOp::WriteBinary}};

} // namespace
} // namespace officecomp

int main(int argc, char** argv) {
  using namespace officecomp;
  // The registered lambdas refer to these texts and run only later, inside RunSpecifiedBenchmarks.
  static std::vector<std::pair<std::string, std::string>> inputs; // name, text
  const fs::path corpus = fs::path(OFFICECOMP_CONFORMANCE_DIR) / "forms";
  if (std::string_view(OFFICECOMP_CONFORMANCE_DIR).empty())
    std::fprintf(stderr, "forms_bench: no conformance folder given (OFFICECOMP_CONFORMANCE_DIR); "
                         "measuring the generated form only\n");
  else {
    for (const char* file : kCorpusFiles) {
      fs::path path = corpus / file;
      // A missing file is skipped; a present one is named by its first two characters, as in
      // ReadText/18.
      if (fs::exists(path)) inputs.emplace_back(std::string(file).substr(0, 2), ReadFile(path));
    }
    if (inputs.empty())
      std::fprintf(stderr, "forms_bench: no corpus files in %s; measuring the generated form only\n",
                   corpus.string().c_str());
  }
  inputs.emplace_back("Generated10000", GeneratedForm(10000));
  // Registration starts once the vector is full: a later insertion could reallocate it and leave
  // the captured references dangling.
  for (const auto& [name, text] : inputs)
    for (const auto& [opName, op] : kOps)
      benchmark::RegisterBenchmark((std::string(opName) + "/" + name).c_str(), [&text = text, op = op](
                                                                                   benchmark::State& s) {
        Run(s, text, op);
      })->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
