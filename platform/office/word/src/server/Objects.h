// The Word double's server objects (private): the member tables built from the Word interface rows,
// and WordObject, what every object of a server shares (its place in Word, the call pipeline, the
// connection points), with ObjectOf<I> its COM side for interface I.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/bindings/WordInterfaces.h"
#include "officecomp/office/word/WordDouble.h"

namespace officecomp::office::word::server {

// Every row-declared interface, in row order.
enum class Iface : std::uint8_t {
#define OC_WD_INTERFACE(Name, Iid) Name,
#define OC_WD_DISPINTERFACE(Name, Iid) Name,
#include "officecomp/bindings/WordAll.def"
};

struct MemberRow {
  std::u16string_view Name;
  std::string_view NameUtf8;
  bool Property = false;
  bool Readable = true;
  bool Writable = false;
  int MinVersion = 8;
  VARTYPE Type = VT_EMPTY; // property type or method result; VT_VARIANT: as given
  OleVariant (*Default)() = nullptr;
  std::uint8_t ArgCount = 0;
  DISPID DispId = 0; // the double's own: row number + 1 (events: theirs)
  // The arguments' names as the rows spell them, each followed by a comma ("FileName,ReadOnly,").
  std::u16string_view ArgNames;
  // The arguments that carry a password (bit i: argument i), by their names (office/common/Passwords.h).
  std::uint32_t PasswordArgs = 0;
  bool IsPasswordArgument(std::size_t i) const noexcept { return i < 32 && (PasswordArgs >> i & 1u) != 0; }
};

struct InterfaceRows {
  std::string_view Name;
  const IID* Iid = nullptr;
  std::vector<MemberRow> Members; // properties and methods, or an event interface's events
  const MemberRow* Find(std::u16string_view name) const noexcept;
  const MemberRow* Find(DISPID id) const noexcept;
};

const InterfaceRows& Rows(Iface i);

class WordObject;

// A private interface every object of the double answers, so that the double recognises its own
// objects among interface arguments (Range.InRange, IsEqual, InStory).
inline constexpr GUID IID_IWordDoubleObject = MakeGUID("{3B8E4D21-6C5F-4A7E-9B12-7D4F0E6A95C3}");
struct IWordDoubleObject : IUnknown {
  static constexpr const GUID& uuid = IID_IWordDoubleObject;
  virtual WordObject* Core() noexcept = 0;

protected:
  ~IWordDoubleObject() = default;
};

// The double's object behind an interface pointer, or null for a foreign one.
WordObject* CoreOf(IUnknown* p) noexcept;

// What every object of the double is.
class WordObject {
public:
  WordObject(std::shared_ptr<WordServer> server, Iface kind, std::string path);
  WordObject(const WordObject&) = delete;
  WordObject& operator=(const WordObject&) = delete;
  virtual ~WordObject();

  WordServer& Server() const noexcept { return *FServer; }
  Iface Kind() const noexcept { return FKind; }
  const std::string& Path() const noexcept { return FPath; }
  virtual IDispatch* Dispatch() noexcept = 0;
  virtual ULONG References() const noexcept = 0;
  virtual TConnectionPointContainer& Points() noexcept = 0;

  // What the object shows of Word.
  std::shared_ptr<model::Document> Doc;
  std::shared_ptr<model::TextSpan> Span; // a range or the selection

  HRESULT DispGetIDsOfNames(OleNameList names, std::uint32_t count, DISPID* ids) noexcept;
  HRESULT DispInvoke(DISPID id, std::uint16_t flags, DISPPARAMS* params, OleVariant* result) noexcept;
  // Connecting or disconnecting a sink: not journalled, but a test can plan its failure (member
  // "FindConnectionPoint").
  HRESULT FindPoint(const IID& riid, IConnectionPoint** ppCP) noexcept;

private:
  HRESULT Call(const MemberRow& m, CallKind kind, std::vector<OleVariant>& args, OleVariant& result);
  HRESULT Get(const MemberRow& m, std::span<const OleVariant> args, OleVariant& result);
  HRESULT Put(const MemberRow& m, const OleVariant& value);
  HRESULT Method(const MemberRow& m, std::span<const OleVariant> args, OleVariant& result);
  HRESULT DocumentMethod(const MemberRow& m, std::span<const OleVariant> args, OleVariant& result);
  HRESULT RangeMethod(const MemberRow& m, std::span<const OleVariant> args, OleVariant& result);
  // A new range object of this object's document over span.
  OleVariant RangeObject(std::shared_ptr<model::TextSpan> span);

  std::shared_ptr<WordServer> FServer;
  Iface FKind;
  std::string FPath;
};

template <class I>
class ObjectOf final : public TDispatchObject<I, IConnectionPointContainer, IWordDoubleObject>,
                       public WordObject {
public:
  ObjectOf(std::shared_ptr<WordServer> server, Iface kind, std::string path)
      : WordObject(std::move(server), kind, std::move(path)), FPoints(*this) {}

  HRESULT OFFICECOMP_STDCALL GetIDsOfNames(const IID&, OleNameList rgszNames, std::uint32_t cNames, LCID,
                                           DISPID* rgDispId) override {
    return DispGetIDsOfNames(rgszNames, cNames, rgDispId);
  }
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID dispIdMember, const IID&, LCID, std::uint16_t wFlags,
                                    DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO*,
                                    std::uint32_t*) override {
    return DispInvoke(dispIdMember, wFlags, pDispParams, AsOleVariant(pVarResult));
  }
  HRESULT OFFICECOMP_STDCALL EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
    return FPoints.EnumConnectionPoints(ppEnum);
  }
  HRESULT OFFICECOMP_STDCALL FindConnectionPoint(const IID& riid, IConnectionPoint** ppCP) override {
    return FindPoint(riid, ppCP);
  }
  WordObject* Core() noexcept override { return this; }
  IDispatch* Dispatch() noexcept override { return static_cast<I*>(this); }
  ULONG References() const noexcept override { return this->RefCount(); }
  TConnectionPointContainer& Points() noexcept override { return FPoints; }

private:
  TConnectionPointContainer FPoints;
};

// A new object of a row interface, as a dispatch reference.
ComPtr<IDispatch> MakeObject(const std::shared_ptr<WordServer>& server, Iface kind, std::string path,
                             std::shared_ptr<model::Document> doc = nullptr,
                             std::shared_ptr<model::TextSpan> span = nullptr);

} // namespace officecomp::office::word::server
