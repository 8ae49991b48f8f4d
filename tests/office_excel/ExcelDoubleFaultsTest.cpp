// Planned faults of the Excel double that could never happen are refused when planned, naming the
// call; those whose call never came are reported (the fixture fails such a test); and a failure of the
// double carries its own call's error info or none, never info left pending from before.
#include <gtest/gtest.h>

#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

namespace officecomp::office::excel {
namespace {

class ExcelDoubleFaults : public testkit::ExcelDoubleTest {};

TEST_F(ExcelDoubleFaults, AFaultThatCouldNeverHappenIsRefusedNamingTheCall) {
  auto app = Excel::CoExcelApplication::Create();
  const struct {
    PlannedFault Fault;
    const char* Named;
  } refused[] = {
      {{"Application", "Visible", std::nullopt, S_OK, "", 1, true}, "Application.Visible (call 1)"},
      {{"Application", "Visible", std::nullopt, S_FALSE, "", 1, true}, "no failure"},
      {{"Application", "Visible", std::nullopt, E_FAIL, "", 0, true}, "counted from 1"},
      {{"Application", "Version", CallKind::Put, E_FAIL, "", 1, true}, "Application.Version put (call 1)"},
      {{"Application", "Calculate", CallKind::Get, E_FAIL, "", 1, true}, "Calculate is never called so"},
      {{"*", "Visible", CallKind::Method, E_FAIL, "", 1, false}, "*.Visible method (calls 1 on)"},
      {{"Application", "FindConnectionPoint", CallKind::Put, E_FAIL, "", 1, true}, "is a method"},
  };
  for (const auto& r : refused) {
    try {
      Server().PlanFault(r.Fault);
      ADD_FAILURE() << "accepted: " << r.Named;
    } catch (const EExcelDoubleError& e) {
      EXPECT_NE(std::string(e.what()).find(r.Named), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(Server().UnhitFaults().empty());
  // the same members with a kind they are called with are accepted
  EXPECT_NO_THROW(Server().PlanFault({"Application", "Visible", CallKind::Put, E_FAIL, "", 1, true}));
  EXPECT_NO_THROW(Server().PlanFault({"Application", "Calculate", CallKind::Method, E_FAIL, "", 1, true}));
  Server().ClearFaults();
}

TEST_F(ExcelDoubleFaults, APlannedFaultWhoseCallNeverCameIsReported) {
  auto app = Excel::CoExcelApplication::Create();
  Server().FailOnce("Application", "Visible", E_FAIL, "", 2);
  Server().FailOnce("Application", "Caption", E_FAIL);
  WordBool visible = 0;
  EXPECT_EQ(app->get_Visible(0, &visible), S_OK);
  EXPECT_EQ(Server().UnhitFaults(),
            (std::vector<std::string>{"Application.Visible (call 2): 1 matching call(s)",
                                      "Application.Caption (call 1): 0 matching call(s)"}));
  EXPECT_EQ(app->get_Visible(0, &visible), E_FAIL);
  WideString caption;
  EXPECT_EQ(app->get_Caption(&caption), E_FAIL);
  EXPECT_TRUE(Server().UnhitFaults().empty());
}

TEST_F(ExcelDoubleFaults, AFailureOfTheDoubleNeverCarriesOlderErrorInfo) {
  auto app = Excel::CoExcelApplication::Create();
  IDispatch* disp = app.Get();
  const DISPID version = DispGetIDOfName(disp, u"Version");
  Server().FailOnce("Application", "Visible", E_ACCESSDENIED); // planned without a description
  const DISPID visibleId = DispGetIDOfName(disp, u"Visible");
  const struct {
    const char* Call;
    DISPID Id;
    std::uint16_t Flags;
    HRESULT Code;
  } calls[] = {
      {"a put on a read-only property", version, DISPATCH_PROPERTYPUT, DISP_E_MEMBERNOTFOUND},
      {"an unknown DISPID", 0x7FFF0001, DISPATCH_METHOD, DISP_E_MEMBERNOTFOUND},
      {"a planned fault without a description", visibleId, DISPATCH_PROPERTYGET, E_ACCESSDENIED},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.Call);
    SetErrorInfo(u"A handler raised long ago"); // as a sink leaves it after reporting an exception
    OleVariant value(u"9.0"), result;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{};
    if (c.Flags == DISPATCH_PROPERTYPUT) {
      dp = {&value, &named, 1, 1};
    }
    EXCEPINFO info{};
    EXPECT_EQ(disp->Invoke(c.Id, GUID_NULL, 0, c.Flags, &dp, &result, &info, nullptr), c.Code);
    EXPECT_FALSE(GetErrorInfo());
    ClearExcepInfo(info);
  }
  // and from the names
  SetErrorInfo(u"A handler raised long ago");
  OleNamePtr names[1] = {OleNameArg(u"NoSuchMember")};
  DISPID id = 0;
  EXPECT_EQ(disp->GetIDsOfNames(GUID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_FALSE(GetErrorInfo());
}

} // namespace
} // namespace officecomp::office::excel
