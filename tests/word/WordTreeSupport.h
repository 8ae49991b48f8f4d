// Helpers for the document and range components' tests: descendants that can put themselves into the
// writing state, a form whose document handlers are streamed by name, and a fixture over the Word
// double with an application component, a document component under it and a range component under
// the document (all inactive, named App, Doc and Range), plus document files of the double's format in
// a folder of the test's own.
#pragma once

#include "WordTestSupport.h"
#include "officecomp/office/word/model/DocumentFile.h"
#include "officecomp/word/WordClasses.h"
#include "officecomp/word/WordDocument.h"
#include "officecomp/word/WordRange.h"

#include <filesystem>
#include <map>
#include <random>
#include <string>

namespace officecomp::word::test {

// Each records its name in FreeLog when it lets go of its Word object.
class TTestWordDocument : public TWordDocument {
public:
  using TWordDocument::TWordDocument;
  void SetWriting(bool On) { SetComponentStateFlag(csWriting, On); }
  std::vector<std::string>* FreeLog = nullptr;

protected:
  void DoFreeHandle() override {
    if (FreeLog) FreeLog->push_back(GetName());
    TWordDocument::DoFreeHandle();
  }
};

class TTestWordRange : public TWordRange {
public:
  using TWordRange::TWordRange;
  void SetWriting(bool On) { SetComponentStateFlag(csWriting, On); }
  std::vector<std::string>* FreeLog = nullptr;

protected:
  void DoFreeHandle() override {
    if (FreeLog) FreeLog->push_back(GetName());
    TWordRange::DoFreeHandle();
  }
};

// A form whose document handlers are streamed by name.
class TDocumentForm : public TComponent {
public:
  explicit TDocumentForm(TComponent* AOwner) : TComponent(AOwner) {
    RegisterMethod("DocClose", MethodOf<&TDocumentForm::DocClose>(this));
  }
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info{
        "TDocumentForm", &TComponent::ClassInfo(), &CreateComponentOf<TDocumentForm>, {}};
    return Info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  void DocClose(HRESULT&) { ++Closes; }
  int Closes = 0;
};

class WordTreeTest : public WordAppTest {
protected:
  TTestWordDocument* Doc = MakeDoc();
  TTestWordRange* Range = MakeRange();
  std::filesystem::path Folder;

  TTestWordDocument* MakeDoc() {
    auto* D = new TTestWordDocument(Form.get());
    D->SetName("Doc");
    D->SetParent(App);
    return D;
  }
  TTestWordRange* MakeRange() {
    auto* R = new TTestWordRange(Form.get());
    R->SetName("Range");
    R->SetParent(Doc);
    return R;
  }

  void TearDown() override {
    WordAppTest::TearDown();
    if (!Folder.empty()) {
      std::error_code Ignored;
      std::filesystem::remove_all(Folder, Ignored);
    }
  }

  // A document file named Name with the given text and settings; Password and WritePassword protect
  // it when not empty. Returns its path.
  std::u16string WriteDocumentFile(const std::string& Name, const std::u16string& Text = u"Report text\r",
                                   std::map<std::string, OleVariant> Settings = {},
                                   std::u16string_view Password = {},
                                   std::u16string_view WritePassword = {}) {
    namespace model = wd::model;
    if (Folder.empty()) {
      const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
      Folder = std::filesystem::temp_directory_path() /
               ("officecomp-" + std::string(Info->test_suite_name()) + "-" + Info->name() + "-" +
                std::to_string(std::random_device{}()));
      std::filesystem::create_directories(Folder);
    }
    model::DocumentData Data;
    Data.Settings = std::move(Settings);
    if (!Password.empty()) Data.OpenPassword = model::PasswordHash::Of(Password);
    if (!WritePassword.empty()) Data.WritePassword = model::PasswordHash::Of(WritePassword);
    Data.Runs.push_back({Text, model::CharFormat{}});
    const std::filesystem::path Path = Folder / Name;
    model::SaveDocumentFile(Path, Data);
    return Path.u16string();
  }

  // The calls on one object of the double (its journal path), in order.
  Lines LinesFor(std::string_view Object) { return Server().Journal().LinesFor(Object); }
};

} // namespace officecomp::word::test

namespace officecomp::word::test {

// A harmless argument of a method row's parameter type: empty or 0, or no range for a range.
template <class T> auto HarmlessArg() {
  if constexpr (std::is_base_of_v<IUnknown, T>)
    return static_cast<T*>(nullptr);
  else
    return T{};
}

// The Word member a method row of component C calls.
template <class C> std::string MethodMemberOf(std::string_view Method) {
  for (const components::TMethodRow& Row : C::MethodRows())
    if (Row.Name == Method) return std::string(Row.Member);
  return {};
}

} // namespace officecomp::word::test

// Calls every method row of a methods file on Subject (but those named in Skip) with harmless
// arguments, recording for each the Word member and its number of arguments in Called.
#define WD_TREE_ARG_(T, A) , ::officecomp::word::test::HarmlessArg<T>()
#define WD_TREE_ARG(x) OC_PP_JOIN(WD_TREE_ARG_IF_, OC_PP_IS_PAIR(x))(x)
#define WD_TREE_ARG_IF_0(x)
#define WD_TREE_ARG_IF_1(pair) WD_TREE_ARG_ pair
#define WD_TREE_ONE(x) +OC_PP_IS_PAIR(x)
