// TWidget, a component built from rows alone for the machinery's own tests, on a test side without a
// locale and without CheckInactive (standing in for Word): its interface IWidget, and TFakeWidget, the
// object its activation creates, which records every call in a journal ("get Zoom", "put Zoom",
// "Scale"), can be told to fail a member, keeps the sinks connected to it and counts its live copies.
#pragma once

#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/base/Exception.h"
#include "officecomp/components/ComponentBase.h"
#include "officecomp/components/Rows.h"
#include "officecomp/framework/TypeInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace officecomp::components::test {

class ETestError : public Exception {
public:
  using Exception::Exception;
};

// The test side's version variable: tests set it.
inline std::int32_t TestMajorVersion = 8;

struct TTestSide {
  using Error = ETestError;
  static constexpr const char* ClassName = "TTestComponent";
  static constexpr const char* AboutText = "Version 3.4 test side";
  static constexpr bool HasLocale = false;
  static constexpr bool HasCheckInactive = false;
  static std::int32_t MajorVersion() noexcept { return TestMajorVersion; }
};

class TTestComponent : public TComponentBase<TTestComponent, TTestSide> {
public:
  using TComponentBase::TComponentBase;

protected:
  template <class T> using In = TParam<T>;
};

// The members of IWidget: (type, name, RW or RO).
#define WIDGET_MEMBERS(X)                                                                                    \
  X(WordBool, Visible, RW)                                                                                   \
  X(std::int32_t, Zoom, RW)                                                                                  \
  X(WordBool, Routed, RW)                                                                                    \
  X(double, Width, RW)                                                                                       \
  X(WideString, Caption, RW)                                                                                 \
  X(std::int32_t, Build, RO)                                                                                 \
  X(WideString, Theme, RO)                                                                                   \
  X(TOleEnum, Mode, RW)
// The put of a member, with what follows its parameter list; none for a read-only member.
#define WIDGET_PUT_RW(T, Name, ...) virtual HRESULT put_##Name(TParam<T> Value) __VA_ARGS__
#define WIDGET_PUT_RO(T, Name, ...)

inline constexpr GUID IID_IWidget{
    0x6B1C7E2A, 0x41D0, 0x4C55, {0x9A, 0x10, 0x3E, 0x52, 0x77, 0x0B, 0xC4, 0x01}};

inline constexpr GUID DIID_WidgetEvents{
    0x6B1C7E2B, 0x41D0, 0x4C55, {0x9A, 0x10, 0x3E, 0x52, 0x77, 0x0B, 0xC4, 0x02}};

struct IWidget : IUnknown {
  static constexpr const GUID& uuid = IID_IWidget;
#define WIDGET_DECLARE(T, Name, Access)                                                                      \
  virtual HRESULT get_##Name(T* Value) = 0;                                                                  \
  WIDGET_PUT_##Access(T, Name, = 0;)
  WIDGET_MEMBERS(WIDGET_DECLARE)
#undef WIDGET_DECLARE
  virtual HRESULT Recalculate() = 0;
  virtual HRESULT Scale(double Factor, const WideString& Unit, double* Result) = 0;
  virtual HRESULT get_Parts(IDispatch** Result) = 0;
  // A new gadget of the widget (see Gadget.h).
  virtual HRESULT AddGadget(struct IGadget** Result) = 0;

protected:
  ~IWidget() = default;
};

// The object: IWidget, and the connection point of its events (DIID_WidgetEvents).
class TFakeWidget : public TComObject<IWidget, IConnectionPointContainer> {
public:
  static inline int Live = 0;
  static inline TFakeWidget* Last = nullptr; // the one made last, while it lives

  TFakeWidget();
  ~TFakeWidget() override;

  std::vector<std::string> Journal;
  std::map<std::string, TPropValue> Values; // what the object reports, by member
  std::string FailMember;                   // a member that fails (E_FAIL) while named here
  std::function<void()> OnRecalculate;      // runs inside Recalculate (a user action)

  // Calls every connected sink's Invoke with the arguments in declared order; the last one's result.
  HRESULT Fire(DISPID Id, std::vector<OleVariant> Declared);
  std::size_t SinkCount() const noexcept { return FPoints.SinkCount(); }

#define WIDGET_DEFINE(T, Name, Access)                                                                       \
  HRESULT get_##Name(T* Value) override {                                                                    \
    return Get(#Name, Value);                                                                                \
  }                                                                                                          \
  WIDGET_PUT_##Access(                                                                                       \
      T, Name, override { return Put(#Name, Value); })
  WIDGET_MEMBERS(WIDGET_DEFINE)
#undef WIDGET_DEFINE
  HRESULT Recalculate() override;
  HRESULT Scale(double Factor, const WideString& Unit, double* Result) override;
  HRESULT get_Parts(IDispatch** Result) override;
  HRESULT AddGadget(IGadget** Result) override;
  HRESULT OFFICECOMP_STDCALL EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
    return FPoints.EnumConnectionPoints(ppEnum);
  }
  HRESULT OFFICECOMP_STDCALL FindConnectionPoint(const IID& riid, IConnectionPoint** ppCP) override {
    return FPoints.FindConnectionPoint(riid, ppCP);
  }

private:
  template <class T> HRESULT Get(const std::string& Name, T* Value);
  template <class T> HRESULT Put(const std::string& Name, const T& Value);
  TConnectionPointContainer FPoints{*this};
  TConnectionPoint& FEvents = FPoints.AddConnectionPoint(DIID_WidgetEvents);
};

// The first version each member exists from.
struct TWidgetVersions {
  static constexpr int Visible = 8, Zoom = 9, Routed = 8, Width = 8, Caption = 8, Build = 8, Theme = 9,
                       Mode = 8;
};

#include "WidgetRows.h"
#include "officecomp/components/rows/Handlers.h"

class TWidget : public RowsBase<TWidget> {
public:
  void SetWriting(bool On) { SetComponentStateFlag(csWriting, On); }

  bool GateOpen = true;    // what RowGateAllows answers
  bool FailCreate = false; // the acquisition raises after creating the object

protected:
  // Creates the object; recalculating on close stands in for an application's Quit.
  TAcquired<IWidget> Acquire();
  static void Quit(IWidget* Live);

private:
  bool RowGateAllows() const noexcept { return GateOpen; }

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::components::test

extern template class officecomp::components::TComponentBase<officecomp::components::test::TTestComponent,
                                                             officecomp::components::test::TTestSide>;
