// TGadget, a component built from rows alone below the test-only application TWidget, on the test side
// (no locale): one row of every accessor (the typed call by name, late-bound by DISPID, by DISPID with
// EmptyParam first, by name at every call), every activation rule and every store (published, never,
// extra form-file entries). TFakeGadget, the object a widget adds for it, answers the typed members and
// IDispatch (by DISPID, and names through GetIDsOfNames), records "get M" / "put M" for each, counts
// its name look-ups and the arguments of each late-bound call, and counts its live copies.
#pragma once

#include "Widget.h"
#include "officecomp/automation/Dispatch.h"

#include <map>
#include <string>
#include <vector>

namespace officecomp::components::test {

inline constexpr GUID IID_IGadget{0x6B1C7E2C, 0x41D0, 0x4C55, {0x9A, 0x10, 0x3E, 0x52, 0x77, 0x0B, 0xC4, 0x03}};

// The gadget's late-bound members.
enum : DISPID { GadgetValue = 1, GadgetWidth = 2, GadgetCount = 3, GadgetNote = 4, GadgetShown = 5, GadgetLocation = 6 };

struct IGadget : IDispatch {
  static constexpr const GUID& uuid = IID_IGadget;
  virtual HRESULT get_Label(WideString* Value) = 0;
  virtual HRESULT put_Label(const WideString& Value) = 0;
  virtual HRESULT get_Kind(TOleEnum* Value) = 0;
  virtual HRESULT put_Kind(TOleEnum Value) = 0;
  virtual HRESULT get_Title(WideString* Value) = 0;
  virtual HRESULT put_Title(const WideString& Value) = 0;

protected:
  ~IGadget() = default;
};

class TFakeGadget : public TDispatchObject<IGadget> {
public:
  static inline int Live = 0;
  static inline TFakeGadget* Last = nullptr;

  TFakeGadget();
  ~TFakeGadget() override;

  std::vector<std::string> Journal;
  std::map<std::string, OleVariant> Values; // what the object holds, by member
  int NameLookups = 0;                      // GetIDsOfNames calls
  std::vector<std::uint32_t> ArgCounts;     // the arguments of each late-bound call

  HRESULT get_Label(WideString* Value) override { return Get("Label", Value); }
  HRESULT put_Label(const WideString& Value) override { return Put("Label", OleVariant(Value)); }
  HRESULT get_Kind(TOleEnum* Value) override { return Get("Kind", Value); }
  HRESULT put_Kind(TOleEnum Value) override { return Put("Kind", OleVariant(static_cast<std::int32_t>(Value))); }
  HRESULT get_Title(WideString* Value) override { return Get("Title", Value); }
  HRESULT put_Title(const WideString& Value) override { return Put("Title", OleVariant(Value)); }
  HRESULT OFFICECOMP_STDCALL GetIDsOfNames(const IID& riid, OleNameList rgszNames, std::uint32_t cNames,
                                           LCID lcid, DISPID* rgDispId) override;
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID dispIdMember, const IID& riid, LCID lcid, std::uint16_t wFlags,
                                    DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                    std::uint32_t* puArgErr) override;

protected:
  const TDispatchTable* DispatchTable() const noexcept override;

private:
  template <class T> HRESULT Get(const std::string& Name, T* Value);
  HRESULT Put(const std::string& Name, const OleVariant& Value);
};

#include "GadgetRows.h"
#include "officecomp/components/rows/Handlers.h"

class TGadget : public RowsBase<TGadget> {
protected:
  TAcquired<IGadget> Acquire(TWidget& Parent);

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::components::test
