// Cost of destroying an owner of N components (linear: siblings dying with their owner are not told),
// and form-file writing and reading in components/s and bytes/s, text and binary; reading both of
// components that listen to notifications and of plain ones, which insertions pass by.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "officecomp/framework/Filer.h"
#include "officecomp/framework/TypeInfo.h"

namespace officecomp {
namespace {

// A component with a few published properties that keeps TComponent's Notification: its owner's
// insertions and removals pass it by.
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

// The same component listening to notifications, as most real components do: every sibling hears
// every insertion.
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

void BM_DestroyOwner(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto form = MakeForm(n);
    state.ResumeTiming();
    form.reset();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_DestroyOwner)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// The two formats, each as a pair of writer and reader.
struct TText {
  static std::string Write(TComponent* root) { return ComponentToText(root); }
  static TComponent* Read(const std::string& text) { return ReadComponentFromText(text, nullptr); }
};
struct TBinary {
  static std::vector<std::uint8_t> Write(TComponent* root) { return ComponentToBinary(root); }
  static TComponent* Read(const std::vector<std::uint8_t>& data) {
    return ReadComponentFromBinary(data, nullptr);
  }
};

template <class Format> void BM_Write(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto form = MakeForm(n);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto data = Format::Write(form.get());
    bytes = data.size();
    benchmark::DoNotOptimize(data);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Write<TText>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<TBinary>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reading a form of listening components (each insertion reaches every sibling) and of plain ones
// (made by their class factory, which marks them as not listening: insertions pass them by).
template <class Format, class Item> void BM_Read(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto data = Format::Write(MakeForm<Item>(n).get());
  for (auto _ : state) {
    std::unique_ptr<TComponent> form(Format::Read(data));
    benchmark::DoNotOptimize(form.get());
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Read<TText, TBenchItem>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<TBinary, TBenchItem>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<TText, TBenchPlain>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<TBinary, TBenchPlain>)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Calling a typed handler: the hot path of event delivery.
struct TSink {
  void Handle(std::int32_t v, HRESULT& r) { r = v; }
};
void BM_CallHandler(benchmark::State& state) {
  TSink sink;
  TMethodRef<void(std::int32_t, HRESULT&)> h = MethodOf<&TSink::Handle>(&sink);
  HRESULT r = 0;
  std::int32_t i = 0;
  for (auto _ : state) {
    h(++i, r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CallHandler);

} // namespace
} // namespace officecomp
