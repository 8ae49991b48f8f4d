// Costs on the runtime's hot paths: copying and coercing variants, a late-bound call with arguments,
// and firing an event with a by-reference Cancel to a connected sink.
#include <benchmark/benchmark.h>

#include "officecomp/automation/Automation.h"

namespace officecomp {
namespace {

// A dispatch object whose Invoke does the least possible: one argument fetch and a result.
class TBenchDispatch : public TDispatchObject<IDispatch, IConnectionPointContainer> {
public:
  TBenchDispatch() : Point(FPoints.AddConnectionPoint(IID_IDispatch)) {}
  const TDispatchTable* DispatchTable() const noexcept override {
    static const TDispatchTable table{{u"Value", 6}, {u"Calculate", 279}};
    return &table;
  }
  HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS* dp, OleVariant* result, EXCEPINFO*,
                 std::uint32_t* argErr) override {
    OleVariant v;
    if (dp->cArgs) {
      if (HRESULT hr = DispGetParam(dp, 0, VT_I4, &v, argErr); FAILED(hr)) return hr;
      if (dp->rgvarg[0].IsByRef()) *static_cast<WordBool*>(dp->rgvarg[0].RefPtr()) = WordTrue;
    }
    if (result) *result = v;
    return S_OK;
  }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** e) override { return FPoints.EnumConnectionPoints(e); }
  HRESULT FindConnectionPoint(const IID& i, IConnectionPoint** p) override {
    return FPoints.FindConnectionPoint(i, p);
  }

private:
  TConnectionPointContainer FPoints{*this};

public:
  TConnectionPoint& Point;
};

void BM_CopyScalar(benchmark::State& state) {
  OleVariant v(42);
  for (auto _ : state) {
    OleVariant c = v;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CopyScalar);

void BM_CopyString(benchmark::State& state) {
  OleVariant v(u"Sheet1!A1:B2");
  for (auto _ : state) {
    OleVariant c = v;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CopyString);

void BM_CopyDispatch(benchmark::State& state) {
  ComPtr<IDispatch> obj(new TBenchDispatch);
  OleVariant v(obj);
  for (auto _ : state) {
    OleVariant c = v;
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_CopyDispatch);

void BM_ToInt32FromString(benchmark::State& state) {
  OleVariant v(u"12345");
  for (auto _ : state)
    benchmark::DoNotOptimize(v.ToInt32());
}
BENCHMARK(BM_ToInt32FromString);

void BM_ToStringFromDouble(benchmark::State& state) {
  OleVariant v(1234.5678);
  for (auto _ : state)
    benchmark::DoNotOptimize(v.ToString());
}
BENCHMARK(BM_ToStringFromDouble);

void BM_DispCallTwoArgs(benchmark::State& state) {
  ComPtr<IDispatch> obj(new TBenchDispatch);
  for (auto _ : state)
    benchmark::DoNotOptimize(DispCall(obj.Get(), 279, {OleVariant(1), EmptyParam}));
}
BENCHMARK(BM_DispCallTwoArgs);

void BM_GetIDOfName(benchmark::State& state) {
  ComPtr<IDispatch> obj(new TBenchDispatch);
  for (auto _ : state)
    benchmark::DoNotOptimize(DispGetIDOfName(obj.Get(), u"calculate"));
}
BENCHMARK(BM_GetIDOfName);

void BM_FireWithCancel(benchmark::State& state) {
  ComPtr<TBenchDispatch> source(new TBenchDispatch);
  ComPtr<IDispatch> sink(new TBenchDispatch);
  std::uint32_t cookie = 0;
  InterfaceConnect(source->UnknownSelf(), IID_IDispatch, sink.Get(), cookie);
  for (auto _ : state) {
    WordBool cancel = WordFalse;
    benchmark::DoNotOptimize(source->Point.Fire(1559, {OleVariant(3), OleVariant::ByRef(VT_BOOL, &cancel)}));
  }
  InterfaceDisconnect(source->UnknownSelf(), IID_IDispatch, cookie);
}
BENCHMARK(BM_FireWithCancel);

} // namespace
} // namespace officecomp
