// A test's double of one side either way: in this process (the double's own registration) or in a
// server process of its own (RegisterLocalExcelDouble / RegisterLocalWordDouble), behind one face, so
// that one test body runs both ways and their journals can be compared. Header-only; Windows, the
// system's runtime only.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "officecomp/office/excel/ExcelDouble.h"
#include "officecomp/office/local/LocalServer.h"
#include "officecomp/office/word/WordDouble.h"

namespace officecomp::office::local::testkit {

// The double of one side, in this process or in a server process of its own: what a test of either
// way needs (the journal, a user action, the census) behind one face.
class DoubleUnderTest {
public:
  DoubleUnderTest(DoubleKind kind, bool outOfProcess) : FKind(kind), FLocal(outOfProcess) {
    if (FLocal) {
      LocalDoubleOptions options{
          u"16.0", [this](const std::shared_ptr<LocalDoubleServer>& s) { FLocalServers.push_back(s); }};
      FLocalRegistration = kind == DoubleKind::Excel ? RegisterLocalExcelDouble(std::move(options))
                                                     : RegisterLocalWordDouble(std::move(options));
    } else if (kind == DoubleKind::Excel) {
      FExcelRegistration = excel::RegisterExcelDouble(
          {u"16.0", [this](excel::ExcelServer& s) { FExcelServers.push_back(s.shared_from_this()); }});
    } else {
      FWordRegistration = word::RegisterWordDouble(
          {u"16.0", [this](word::WordServer& s) { FWordServers.push_back(s.shared_from_this()); }});
    }
  }

  std::size_t Started() const {
    return FLocal ? FLocalServers.size() : FExcelServers.size() + FWordServers.size();
  }
  LocalDoubleServer& Local() { return *FLocalServers.back(); }
  const std::vector<std::shared_ptr<LocalDoubleServer>>& LocalServers() const { return FLocalServers; }

  std::vector<std::string> Journal() {
    if (FLocal) return Local().Journal();
    return FKind == DoubleKind::Excel ? FExcelServers.back()->Journal().Lines()
                                      : FWordServers.back()->Journal().Lines();
  }
  // A planned fault, as FailOnce plans it in process.
  void FailOnce(const std::string& object, const std::string& member, HRESULT code,
                const std::string& description = {}) {
    if (FLocal) return Local().FailOnce(object, member, code, description);
    if (FKind == DoubleKind::Excel) return FExcelServers.back()->FailOnce(object, member, code, description);
    FWordServers.back()->FailOnce(object, member, code, description);
  }
  OleVariant Act(const std::string& action, std::vector<OleVariant> args = {}) {
    if (FLocal) return Local().Act(action, std::move(args));
    return FKind == DoubleKind::Excel ? ExcelAction(*FExcelServers.back(), action, args)
                                      : WordAction(*FWordServers.back(), action, args);
  }
  std::string LeftOvers() {
    if (!FLocal)
      return FKind == DoubleKind::Excel ? excel::ExcelDouble::LeftOvers() : word::WordDouble::LeftOvers();
    std::string out;
    for (const auto& s : FLocalServers)
      if (s->HasControl() && s->Running()) out += s->LeftOvers();
    return out;
  }
  // Lets go of every server and expects each process to end: none is left running.
  ::testing::AssertionResult AllServersEnd() {
    for (const auto& s : FLocalServers) {
      s->ReleaseControl();
      if (!s->WaitForExit(std::chrono::seconds(15)))
        return ::testing::AssertionFailure() << "server process " << s->ProcessId() << " is still running";
    }
    return ::testing::AssertionSuccess();
  }

private:
  DoubleKind FKind;
  bool FLocal;
  LocalDoubleRegistration FLocalRegistration;
  excel::ExcelDoubleRegistration FExcelRegistration;
  word::WordDoubleRegistration FWordRegistration;
  std::vector<std::shared_ptr<LocalDoubleServer>> FLocalServers;
  std::vector<std::shared_ptr<excel::ExcelServer>> FExcelServers;
  std::vector<std::shared_ptr<word::WordServer>> FWordServers;
};

} // namespace officecomp::office::local::testkit
