// The Word side without Word: EWordError apart from EExcelError, the two version variables apart, the
// base's messages, and the application component's published order and stored values while inactive.
#include "officecomp/excel/ExcelComponent.h"
#include "officecomp/framework/TypeInfo.h"
#include "officecomp/word/WordApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace officecomp::word::test {
namespace {

// Both directions are checked because a derivation either way would let a catch clause for the
// base type take the other side's error as well.
static_assert(!std::is_base_of_v<excel::EExcelError, EWordError>);
static_assert(!std::is_base_of_v<EWordError, excel::EExcelError>);

TEST(WordComponentTest, AHandlerOfOneSidesErrorNeverCatchesTheOther) {
  TWordApplication App(nullptr);
  // The name matters: the base builds its message from it, so "Word1" has to come back in the text
  // expected below.
  App.SetName("Word1");
  bool CaughtAsExcel = false;
  try {
    // The inner handler is tried first, so the flag would be set if the two types were related.
    // The error passes it by and reaches the outer clause, which also checks the text.
    try {
      App.CheckActive();
    } catch (const excel::EExcelError&) {
      CaughtAsExcel = true;
    }
  } catch (const EWordError& E) {
    EXPECT_EQ(E.Message(), "Cannot perform this operation on an inactive Word1 component");
  }
  EXPECT_FALSE(CaughtAsExcel);
  // Nothing has been activated here, so both variables still show their starting value. A newer
  // Word met earlier in the same process would change the first one, because it is process-wide
  // and not reset.
  EXPECT_EQ(WordMajorVersion(), 8);
  EXPECT_EQ(excel::ExcelMajorVersion(), 8);
}

TEST(WordComponentTest, InactiveTheComponentShowsItsHeldAndFixedValuesInPublishedOrder) {
  TWordApplication App(nullptr);
  EXPECT_EQ(App.GetCheckLanguage(), WordTrue);
  EXPECT_EQ(App.GetDisplayRecentFiles(), WordTrue);
  EXPECT_EQ(App.GetDisplayScrollBars(), WordTrue);
  EXPECT_EQ(App.GetScreenUpdating(), WordTrue);
  EXPECT_EQ(App.GetVisible(), WordTrue);
  EXPECT_EQ(App.GetPrintPreview(), WordFalse);
  EXPECT_EQ(App.GetApplicationHeight(), 0);
  EXPECT_EQ(App.GetCaption(), u"");
  EXPECT_TRUE(App.GetAbout().starts_with("Version 3.4"));
  // The setter accepts a value without storing it, so the getter still gives the version text.
  App.SetAbout("other");
  EXPECT_TRUE(App.GetAbout().starts_with("Version 3.4"));
  // The published order: the base's, QuitOnClose, the held and live rows, then the twelve events.
  const auto& Props = TWordApplication::ClassInfo().AllProperties();
  std::vector<std::string> Names;
  for (const auto* P : Props)
    Names.emplace_back(P->Name);
  // Gives the index of a name in the published list. A name that is not there gives Names.size(),
  // which the Parent check at the end relies on.
  auto At = [&](const char* N) { return std::find(Names.begin(), Names.end(), N) - Names.begin(); };
  EXPECT_LT(At("Active"), At("QuitOnClose"));
  EXPECT_LT(At("QuitOnClose"), At("ActivePrinter"));
  EXPECT_LT(At("UserName"), At("Visible"));
  EXPECT_LT(At("Visible"), At("DocumentBeforeClose"));
  EXPECT_LT(At("WindowDeactivate"), At("WindowSelectionChange"));
  EXPECT_EQ(At("Parent"), static_cast<std::ptrdiff_t>(Names.size())) << "no Parent on the root";
}

} // namespace
} // namespace officecomp::word::test

namespace officecomp::word::test {
namespace {

// Host code is written against the handler types the component publishes, in table order.
TEST(WordComponentTest, EveryEventCarriesItsPublishedHandlerType) {
  std::vector<std::string> Types;
  for (const components::TEventRow& Row : TWordApplication::EventRows())
    Types.emplace_back(Row.HandlerType);
  // Comparing whole vectors checks the spelling, the order and the number of the handler types at
  // once.
  EXPECT_EQ(Types, (std::vector<std::string>{
                       "TApplicationDocumentBeforeCloseEvent", "TApplicationDocumentBeforePrintEvent",
                       "TApplicationDocumentBeforeSaveEvent", "TApplicationDocumentChangeEvent",
                       "TApplicationDocumentOpenEvent", "TApplicationNewDocumentEvent", "TApplicationQuitEvent",
                       "TApplicationWindowActivateEvent", "TApplicationWindowBeforeDoubleClickEvent",
                       "TApplicationWindowBeforeRightClickEvent", "TApplicationWindowDeactivateEvent",
                       "TApplicationWindowSelectionChangeEvent"}));
  // The getter's type is taken in an unevaluated context, so no component is built; remove_cvref_t
  // lets the getter return either a value or a reference.
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(std::declval<TWordApplication>().GetApplicationQuit())>,
                               TApplicationQuitEvent>);
}

} // namespace
} // namespace officecomp::word::test
