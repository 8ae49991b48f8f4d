// The forms the growth benchmarks build: N components of one kind below one owner (plain, listening
// for removals, and the Excel and Word components when they are built), each kind a struct whose
// Make(n) builds a new form.
#pragma once

#include <memory>
#include <string>

#include "officecomp/framework/Component.h"
#include "officecomp/framework/TypeInfo.h"
#ifdef OFFICECOMP_BENCH_EXCEL
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/excel/ExcelWorkbook.h"
#include "officecomp/excel/ExcelWorksheet.h"
#endif
#ifdef OFFICECOMP_BENCH_WORD
#include "officecomp/word/WordApplication.h"
#endif

namespace officecomp::bench {

// A component with a few published properties that keeps TComponent's Notification: made by its
// class factory (as the reader makes it), its owner's insertions and removals pass it by; made in
// code with new, as MakeForm does, the framework cannot see that and it hears them all.
class TBenchPlain : public TComponent {
public:
  using TComponent::TComponent;
  static const TClassInfo& ClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TBenchPlain::GetCount, &TBenchPlain::SetCount>("Count", Default(0)),
        Prop<&TBenchPlain::GetCaption, &TBenchPlain::SetCaption>("Caption"),
        Prop<&TBenchPlain::GetRatio, &TBenchPlain::SetRatio>("Ratio"),
        Prop<&TBenchPlain::GetVisible, &TBenchPlain::SetVisible>("Visible", Default(true)),
        Prop<&TBenchPlain::GetLink, &TBenchPlain::SetLink>("Link"),
    };
    static const TClassInfo info{"TBenchPlain", &TComponent::ClassInfo(), &CreateComponentOf<TBenchPlain>,
                                 props};
    return info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  std::int32_t GetCount() const { return FCount; }
  void SetCount(std::int32_t v) { FCount = v; }
  const WideString& GetCaption() const { return FCaption; }
  void SetCaption(const WideString& v) { FCaption = v; }
  double GetRatio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  TBenchPlain* GetLink() const { return FLink; }
  void SetLink(TBenchPlain* v) { FLink = v; }

protected:
  TBenchPlain* FLink = nullptr;

private:
  std::int32_t FCount = 0;
  WideString FCaption;
  double FRatio = 0;
  bool FVisible = true;
};

// The same component listening to removals, as most real components do (a reference to a removed
// component is cleared); it says so, and insertions pass it by.
class TBenchItem : public TBenchPlain {
public:
  using TBenchPlain::TBenchPlain;
  static const TClassInfo& ClassInfo() {
    static const TClassInfo info{"TBenchItem", &TBenchPlain::ClassInfo(), &CreateComponentOf<TBenchItem>, {}};
    return info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLink) FLink = nullptr;
  }
  TNotificationInterest NotificationInterest() const noexcept override { return niRemovals; }
};

template <class Item = TBenchItem> std::unique_ptr<TComponent> MakeForm(int n) {
  RegisterClass(TComponent::ClassInfo());
  RegisterClass(TBenchPlain::ClassInfo());
  RegisterClass(TBenchItem::ClassInfo());
  auto form = std::make_unique<TComponent>(nullptr);
  form->SetName("Form1");
  Item* previous = nullptr;
  for (int i = 0; i < n; ++i) {
    auto* item = new Item(form.get());
    item->SetName("Item" + std::to_string(i));
    item->SetCount(i);
    item->SetCaption(u"Caption of an item");
    item->SetRatio(i * 0.25);
    item->SetLink(previous);
    previous = item;
  }
  return form;
}

#ifdef OFFICECOMP_BENCH_EXCEL
// A form of inactive Excel application components with their held values.
inline std::unique_ptr<TComponent> MakeExcelForm(int n) {
  RegisterClass(TComponent::ClassInfo());
  RegisterClass(excel::TExcelApplication::ClassInfo());
  auto form = std::make_unique<TComponent>(nullptr);
  form->SetName("Form1");
  for (int i = 0; i < n; ++i) {
    auto* app = new excel::TExcelApplication(form.get());
    app->SetName("ExcelApplication" + std::to_string(i));
    app->SetCaption(u"Quarterly report");
  }
  return form;
}
#endif

struct TPlainForm {
  static std::unique_ptr<TComponent> Make(int n) { return MakeForm<TBenchPlain>(n); }
};
struct TListeningForm {
  static std::unique_ptr<TComponent> Make(int n) { return MakeForm<TBenchItem>(n); }
};
#ifdef OFFICECOMP_BENCH_EXCEL
struct TExcelForm {
  static std::unique_ptr<TComponent> Make(int n) { return MakeExcelForm(n); }
};
// Inactive workbook components below one application component: each is the application's
// free-notification partner.
struct TExcelWorkbookForm {
  static std::unique_ptr<TComponent> Make(int n) {
    auto form = std::make_unique<TComponent>(nullptr);
    auto* app = new excel::TExcelApplication(form.get());
    app->SetName("ExcelApplication");
    for (int i = 0; i < n; ++i) {
      auto* book = new excel::TExcelWorkbook(form.get());
      book->SetName("ExcelWorkbook" + std::to_string(i));
      book->SetParent(app);
    }
    return form;
  }
};
struct TExcelWorksheetForm {
  static std::unique_ptr<TComponent> Make(int n) {
    auto form = std::make_unique<TComponent>(nullptr);
    for (int i = 0; i < n; ++i)
      (new excel::TExcelWorksheet(form.get()))->SetName("ExcelWorksheet" + std::to_string(i));
    return form;
  }
};
#endif
#ifdef OFFICECOMP_BENCH_WORD
struct TWordForm {
  static std::unique_ptr<TComponent> Make(int n) {
    auto form = std::make_unique<TComponent>(nullptr);
    for (int i = 0; i < n; ++i) {
      auto* app = new word::TWordApplication(form.get());
      app->SetName("WordApplication" + std::to_string(i));
      app->SetCaption(u"Quarterly report");
    }
    return form;
  }
};
#endif

} // namespace officecomp::bench
