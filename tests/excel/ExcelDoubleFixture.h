// The fixture of every test that runs an application component against the Excel double: the double's
// own fixture (it registers the double and fails the test when anything of it is left alive), plus a
// form with one application component destroyed before that check, the servers the test started (kept
// so that a journal stays readable after the component has released its Excel), and what reached the
// application's exception hook.
#pragma once

#include "ExcelTestSupport.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/framework/Application.h"
#include "officecomp/office/excel/ExcelDouble.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

#include <memory>
#include <string>
#include <vector>

namespace officecomp::excel::test {

namespace xl = officecomp::office::excel;
using xl::testkit::JournalIs;
using xl::testkit::StrictScope;

class ExcelDoubleTest : public xl::testkit::ExcelDoubleTest {
protected:
  std::vector<std::string> Hooked;
  TExceptionHandlerScope Hook{[this](const std::exception& E) { Hooked.push_back(E.what()); }};
  TTestApplication* App = nullptr; // set by MakeForm: declared first
  std::unique_ptr<TExcelForm> Form = MakeForm();
  std::vector<std::shared_ptr<xl::ExcelServer>> Servers;

  // Every server keeps itself in Servers; Version is the version text they report.
  virtual std::u16string Version() { return u"16.0"; }
  xl::ExcelDoubleOptions Options() override {
    return {Version(), [this](xl::ExcelServer& S) { Servers.push_back(S.shared_from_this()); }};
  }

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
    xl::testkit::ExcelDoubleTest::TearDown();
  }

  // The server started last.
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

} // namespace officecomp::excel::test
