// CoExcelApplication's success path, played by the Excel double (its default interface has members,
// so no small fake can stand in for it).
#include "officecomp/automation/ClassRegistry.h"
#include "officecomp/bindings/Bindings.h"
#include "officecomp/office/excel/ExcelDouble.h"

#include <gtest/gtest.h>

using namespace officecomp;
namespace xl = officecomp::office::excel;

TEST(ExcelCreator, CreateReturnsTheApplicationAndKeepsNoOtherReference) {
  {
    xl::ExcelDoubleRegistration registration = xl::RegisterExcelDouble();
    ComPtr<Excel::_Application> app = Excel::CoExcelApplication::Create();
    ASSERT_TRUE(app);
    ComPtr<Excel::_Application> same = app.As<Excel::_Application>();
    EXPECT_EQ(same.Get(), app.Get()) << "the returned interface is the object's _Application";
    same = nullptr;
    EXPECT_EQ(app->AddRef(), 2u) << "only the returned reference may be left";
    app->Release();
    EXPECT_EQ(xl::ExcelDouble::Servers().size(), 1u);
    app = nullptr;
  }
  EXPECT_EQ(xl::ExcelDouble::LeftOvers(), "");
  EXPECT_EQ(RegisteredClassCount(), 0u);
}
