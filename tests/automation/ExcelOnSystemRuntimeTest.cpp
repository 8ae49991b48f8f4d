// The Excel double as a real class object of the system's runtime: registered by the double with
// CoRegisterClassObject, created by the system's CoCreateInstance, driven by an application component
// whose sink is advised through the system's IConnectionPoint, and quit with nothing of it left; the
// system's failures for a class nobody registered and for a machine nobody can reach arrive as our
// exceptions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestObjects.h"
#include "officecomp/automation/Automation.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

namespace {

using namespace officecomp;
using officecomp::excel::TExcelApplication;
namespace xl = officecomp::office::excel;

using officecomp::testing::Raised;

class ExcelOnSystemRuntime : public xl::testkit::ExcelDoubleTest {
protected:
  xl::ExcelDoubleOptions Options() override {
    return {u"16.0", [this](xl::ExcelServer& s) { Servers.push_back(s.shared_from_this()); }};
  }
  void TearDown() override {
    Owner.reset();
    Servers.clear();
    xl::testkit::ExcelDoubleTest::TearDown();
  }

  std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
  std::vector<std::shared_ptr<xl::ExcelServer>> Servers;
};

TEST_F(ExcelOnSystemRuntime, TheSystemCreatesTheDoubleAndItsConnectionPointsAreTheSystems) {
  void* raw = nullptr;
  ASSERT_EQ(
      ::CoCreateInstance(Excel::CLASS_ExcelApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &raw),
      S_OK);
  ComPtr<IDispatch> app = ComPtr<IDispatch>::Attach(static_cast<IDispatch*>(raw));
  EXPECT_EQ(DispGetByName(app.Get(), u"Version").ToString(), "16.0");
  ComPtr<IConnectionPointContainer> container = app.As<IConnectionPointContainer>();
  ASSERT_TRUE(container);
  ComPtr<::IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(Excel::DIID_AppEvents, point.ReleaseAndGetAddressOf()), S_OK);
  IID iid{};
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_TRUE(IsEqualGUID(iid, Excel::DIID_AppEvents));
  DispCallByName(app.Get(), u"Quit");
}

TEST_F(ExcelOnSystemRuntime, AnApplicationComponentActivatesReceivesAnEventAndQuits) {
  auto* component = new TExcelApplication(Owner.get());
  std::vector<std::string> books;
  component->SetNewWorkbook(
      [&](Excel::_Workbook* wb, HRESULT&) { books.push_back(DispGetByName(wb, u"Name").ToString()); });
  component->SetQuitOnClose(true);
  component->SetActive(true);
  ASSERT_EQ(Servers.size(), 1u);
  EXPECT_EQ(Servers[0]->SinkCount(), 1u); // advised through the system's IConnectionPoint
  Servers[0]->NewWorkbook();
  EXPECT_EQ(books, std::vector<std::string>{"Book1"});
  component->SetActive(false); // quits Excel and disconnects the sink
  EXPECT_TRUE(Servers[0]->HasQuit());
  EXPECT_EQ(Servers[0]->SinkCount(), 0u);
}

TEST_F(ExcelOnSystemRuntime, AClassNobodyRegisteredGivesTheSystemsClassNotRegistered) {
  Registration().Revoke();
  auto* component = new TExcelApplication(Owner.get());
  const auto e = Raised<EOleSysError>([&] { component->SetActive(true); });
  ASSERT_TRUE(e) << "nothing was raised";
  EXPECT_EQ(e->ErrorCode(), REGDB_E_CLASSNOTREG);
  EXPECT_STREQ(e->what(), "Class not registered");
  EXPECT_FALSE(component->GetActive());
}

// Wine does no remote activation: it answers REGDB_E_CLASSNOTREG for any machine, where Windows
// answers the network's failure (RPC_S_SERVER_UNAVAILABLE and kin). Either is the system's code, and
// it arrives unchanged in our exception.
TEST_F(ExcelOnSystemRuntime, AMachineNobodyCanReachGivesTheSystemsFailure) {
  const auto e =
      Raised<EOleSysError>([] { Excel::CoExcelApplication::CreateRemote("nosuchmachine.invalid"); });
  ASSERT_TRUE(e) << "nothing was raised";
  EXPECT_TRUE(FAILED(e->ErrorCode())) << std::hex << e->ErrorCode();
  EXPECT_TRUE(Servers.empty());
}

} // namespace
