// The Excel double's journal keeps what each call was and makes its text only when a test asks: the
// lines read later are the calls as they were made, whatever became of their objects and values since.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "officecomp/automation/Dispatch.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/office/excel/ExcelDoubleTesting.h"

namespace officecomp::office::excel {
namespace {

using testkit::JournalIs;

class CallJournalDouble : public testkit::ExcelDoubleTest {};

// An object that is none of the double's.
class TForeign : public TDispatchObject<IDispatch> {
public:
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, std::uint32_t*) override {
    return E_NOTIMPL;
  }
};

TEST_F(CallJournalDouble, ALineShowsItsArgumentsAsTheyWereAtTheCall) {
  auto app = Excel::CoExcelApplication::Create();
  ComPtr<Excel::Workbooks> books;
  CheckAutoResult(app->get_Workbooks(books.ReleaseAndGetAddressOf()));
  ComPtr<Excel::_Workbook> book;
  CheckAutoResult(books->Add(EmptyParam, 0, book.ReleaseAndGetAddressOf()));
  OleVariant sheet = DispGetByName(app.Get(), u"ActiveSheet");
  ComPtr<Excel::Sheets> charts;
  CheckAutoResult(book->get_Charts(charts.ReleaseAndGetAddressOf()));
  ComPtr<IDispatch> chart;
  CheckAutoResult(
      charts->Add(EmptyParam, EmptyParam, EmptyParam, EmptyParam, 0, chart.ReleaseAndGetAddressOf()));
  Journal().Clear();

  // Interfaces (the double's, a foreign one, none), a text, and arguments left out.
  ComPtr<IDispatch> foreign(new TForeign);
  DispCallByName(app.Get(), u"Run",
                 {OleVariant(u"Macro1"), sheet, OleVariant(foreign.Get()),
                  OleVariant(static_cast<IDispatch*>(nullptr)), OleVariant(u"Sales"), EmptyParam});
  // By-reference values the callee overwrites: the journal shows what the caller passed.
  std::int32_t element = 7, arg1 = 8, arg2 = 9;
  DispCallByName(chart.Get(), u"GetChartElement",
                 {OleVariant(std::int32_t{10}), OleVariant(std::int32_t{20}),
                  OleVariant::ByRef(VT_I4, &element), OleVariant::ByRef(VT_I4, &arg1),
                  OleVariant::ByRef(VT_I4, &arg2)});
  EXPECT_EQ(element + arg1 + arg2, 0);
  // The sheet is renamed and the objects let go before the journal is read.
  DispPutByName(sheet.AsDispatch(), u"Name", OleVariant(u"Data"));
  sheet.Clear();
  foreign = nullptr;
  chart = nullptr;

  std::string run = "Application.Run method(VT_BSTR:\"Macro1\", VT_DISPATCH:<Book1!Sheet1>, "
                    "VT_DISPATCH:<object>, VT_DISPATCH:(null), VT_BSTR:\"Sales\"";
  for (int i = 5; i < 31; ++i)
    run += ", EmptyParam";
  run += ")";
  EXPECT_TRUE(
      JournalIs(Journal(), {
                               run,
                               "Book1!Chart1.GetChartElement method(VT_I4:10, VT_I4:20, VT_I4:7, VT_I4:8, "
                               "VT_I4:9)",
                               "Book1!Sheet1.Name put(VT_BSTR:\"Data\")",
                           }));
  const CallRecord& first = Journal()[0];
  ASSERT_EQ(first.ArgTexts().size(), 31u);
  EXPECT_EQ(first.ArgText(1), "VT_DISPATCH:<Book1!Sheet1>");
  EXPECT_EQ(first.Args[1].VType(), VT_DISPATCH);
  EXPECT_EQ(first.Args[1].AsDispatch(), nullptr) << "the journal holds no reference";
  EXPECT_EQ(first.ArgText(5), "EmptyParam");
  EXPECT_EQ(Journal()[1].Args[2].VType(), VT_I4);
}

// A foreign object that runs code of its own the first time the double asks it for an interface.
class TReentrant : public TDispatchObject<IDispatch> {
public:
  explicit TReentrant(std::function<void()> onAsked) : FOnAsked(std::move(onAsked)) {}
  HRESULT OFFICECOMP_STDCALL QueryInterface(const IID& riid, void** ppvObject) override {
    if (auto onAsked = std::exchange(FOnAsked, nullptr)) onAsked();
    return TDispatchObject::QueryInterface(riid, ppvObject);
  }
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, std::uint32_t*) override {
    return E_NOTIMPL;
  }

private:
  std::function<void()> FOnAsked;
};

TEST_F(CallJournalDouble, AnArgumentThatCallsTheDoubleWhileItIsNamedLeavesWholeEntries) {
  auto app = Excel::CoExcelApplication::Create();
  ComPtr<IDispatch> reentrant(new TReentrant([&] {
    DispGetByName(app.Get(), u"Visible");
    Journal().Clear();
    DispGetByName(app.Get(), u"Visible");
  }));
  DispCallByName(app.Get(), u"Run", {OleVariant(reentrant.Get())});
  std::string run = "Application.Run method(VT_DISPATCH:<object>";
  for (int i = 1; i < 31; ++i)
    run += ", EmptyParam";
  run += ")";
  EXPECT_TRUE(JournalIs(Journal(), {"Application.Visible get lcid=0", run}));
}

} // namespace
} // namespace officecomp::office::excel
