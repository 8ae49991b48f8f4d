// The fixture of every test that runs an application component against the Excel double: it registers
// the double, owns a form with one application component, catches what reaches the application's
// exception hook, and at teardown destroys the form and asserts that nothing of the double is left.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ExcelTestSupport.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/framework/Application.h"
#include "officecomp/office/excel/ExcelDouble.h"

namespace officecomp::excel::test {

namespace xl = officecomp::office::excel;

class ExcelDoubleTest : public ::testing::Test {
protected:
  // Every server started during the test, kept so that its journal stays readable after a release.
  std::vector<std::shared_ptr<xl::ExcelServer>> Servers;
  xl::ExcelDoubleRegistration Registration = xl::RegisterExcelDouble(
      {u"16.0", [this](xl::ExcelServer& S) { Servers.push_back(S.shared_from_this()); }});
  std::vector<std::string> Hooked;
  TExceptionHandlerScope Hook{[this](const std::exception& E) { Hooked.push_back(E.what()); }};
  std::unique_ptr<TExcelForm> Form = MakeForm();
  TTestApplication* App = nullptr;

  std::unique_ptr<TExcelForm> MakeForm() {
    auto F = std::make_unique<TExcelForm>(nullptr);
    F->SetName("Form1");
    App = new TTestApplication(F.get());
    App->SetName("App");
    return F;
  }

  void TearDown() override {
    Form.reset();
    ClearErrorInfo();
    Servers.clear();
    EXPECT_EQ(xl::ExcelDouble::LeftOvers(), "") << "objects of the double left alive";
    EXPECT_EQ(xl::ExcelDouble::SinkCount(), 0u) << "sinks left connected";
  }

  // The server the component's activation started.
  xl::ExcelServer& Server() {
    if (Servers.empty()) throw std::runtime_error("no Excel double started");
    return *Servers.back();
  }
  std::vector<std::string> Journal() { return Server().Journal().Lines(); }
  // Activates and forgets what activation wrote.
  void Activate() {
    App->SetActive(true);
    Server().Journal().Clear();
  }
};

// A readable failure when a journal differs from the expected lines.
inline ::testing::AssertionResult JournalIs(const xl::CallJournal& Journal, const std::vector<std::string>& Expected) {
  const std::string Diff = Journal.Diff(Expected);
  if (Diff.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "journal differs:\n" << Diff;
}

} // namespace officecomp::excel::test
