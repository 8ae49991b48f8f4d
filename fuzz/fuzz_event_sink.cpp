// libFuzzer target: fuzzed Invoke sequences on the live sink of a TExcelApplication connected to the
// Excel double. The bytes choose DISPIDs, argument counts, named arguments, variant types by value and
// by reference (self-referring and chained variant references included), and what the handlers do:
// set Cancel or ReturnValue, raise, deactivate or destroy their component or its owner. Nothing may
// crash, a handler that raised never reads as success, and nothing of the double is left at the end.
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/framework/Application.h"
#include "officecomp/office/excel/ExcelDouble.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace officecomp::fuzz {
namespace {

namespace xl = office::excel;
using excel::TExcelApplication;

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "event sink fault: %s\n", what);
  std::abort();
}

// The input as a stream of small choices; zeros once it runs out.
class TBytes {
public:
  TBytes(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
  bool Empty() const noexcept { return FPos >= FSize; }
  std::uint8_t Byte() noexcept { return FPos < FSize ? FData[FPos++] : 0; }
  std::uint32_t Below(std::uint32_t N) noexcept { return N ? Byte() % N : 0; }
  std::uint32_t Word() noexcept {
    std::uint32_t W = 0;
    for (int i = 0; i < 4; ++i)
      W = (W << 8) | Byte();
    return W;
  }

private:
  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
};

// An object that answers IDispatch only: a conversion to a named interface fails on it.
class TStranger : public TDispatchObject<IDispatch> {
public:
  HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS*, OleVariant*, EXCEPINFO*,
                 std::uint32_t*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
};

enum class TAction : std::uint8_t {
  None,
  Cancel,
  Return,
  RaiseSys,
  RaiseOle,
  RaiseStd,
  Deactivate,
  Delete,
  DeleteOwner,
  Unassign,
  Count
};

const HRESULT Codes[] = {S_OK, S_FALSE, 0x00040001, E_FAIL, E_UNEXPECTED, DISP_E_EXCEPTION, E_ACCESSDENIED};
const DISPID DispIds[] = {
#define OC_EVENT(Name, DispId, ...) DispId,
#include "officecomp/excel/ExcelApplicationEvents.def"
    0x613, 0x61E, 0, -1, 0x7FFFFFFF,
};
static_assert(std::size(DispIds) > 5,
              "no event row expanded: the events' row macro is not OC_EVENT any more");

struct TSession {
  TComponent* Form = nullptr;
  TExcelApplication* App = nullptr;
  ComPtr<IDispatch> Sink;
  std::vector<ComPtr<IDispatch>> Objects; // null, a stranger, then what the double hands out
  TAction Action = TAction::None;
  HRESULT Code = S_OK;
  bool Raised = false;

  template <class H> H Handler() {
    return H([this](auto&&... P) {
      (Touch(P), ...);
      Act();
    });
  }
  template <class T> void Touch(T& V) {
    if constexpr (std::is_same_v<T, HRESULT>) {
      if (Action == TAction::Return) V = Code;
    } else if constexpr (std::is_same_v<T, WordBool>) {
      if (Action == TAction::Cancel) V = WordTrue; // Cancel writes the caller's variable; SaveAsUI a copy
    }
  }
  void Act() {
    switch (Action) {
    case TAction::RaiseSys: Raised = true; throw EOleSysError(Code);
    case TAction::RaiseOle: Raised = true; throw EOleException("raised by a handler", Code);
    case TAction::RaiseStd: Raised = true; throw std::runtime_error("raised by a handler");
    case TAction::Deactivate: App->SetActive(false); break;
    case TAction::Delete: delete std::exchange(App, nullptr); break;
    case TAction::DeleteOwner:
      delete std::exchange(Form, nullptr);
      App = nullptr;
      break;
    case TAction::Unassign: Assign(0); break;
    default: break;
    }
  }

  // Assigns the handlers of the events whose bit is set in Mask (and clears the others).
  void Assign(std::uint32_t Mask) {
    int Bit = 0;
#define OC_EVENT(Name, DispId, ...)                                                                          \
  App->Set##Name((Mask >> (Bit++ % 32)) & 1 ? Handler<excel::TApplication##Name##Event>()                    \
                                            : excel::TApplication##Name##Event());
#include "officecomp/excel/ExcelApplicationEvents.def"
  }

  void Start(TBytes& In) {
    if (!Form) Form = new TComponent(nullptr);
    if (!App) App = new TExcelApplication(Form);
    Assign(In.Word() | 1); // at least one handler: the sink is connected
    App->SetActive(true);
    Sink = nullptr;
    Objects.clear();
    ComPtr<IConnectionPointContainer> Container;
    ComPtr<IConnectionPoint> Point;
    ComPtr<IEnumConnections> Connections;
    auto Server = xl::ExcelDouble::LastServer();
    if (!Server) Broken("no Excel double started");
    ComPtr<Excel::_Application> Excel = Server->Application();
    Excel->QueryInterface(IID_IConnectionPointContainer, Container.ReleaseAndGetVoidAddressOf());
    if (!Container ||
        FAILED(Container->FindConnectionPoint(Excel::DIID_AppEvents, Point.ReleaseAndGetAddressOf())) ||
        FAILED(Point->EnumConnections(Connections.ReleaseAndGetAddressOf())))
      Broken("the application has no AppEvents connection point");
    CONNECTDATA Data;
    if (Connections->Next(1, &Data, nullptr) != S_OK) Broken("the sink is not connected");
    ComPtr<IUnknown> Unknown = ComPtr<IUnknown>::Attach(Data.pUnk);
    Sink = Unknown.As<IDispatch>();
    Objects.push_back(nullptr);
    Objects.push_back(ComPtr<IDispatch>(new TStranger));
    Objects.push_back(Excel);
    try { // a workbook, its sheet, a range and the window, as the events carry them
      OleVariant Book = DispCallByName(DispGetByName(Excel.Get(), u"Workbooks").ToDispatch().Get(), u"Add");
      Objects.push_back(Book.ToDispatch());
      OleVariant Sheet = DispGetByName(Book.ToDispatch().Get(), u"ActiveSheet");
      Objects.push_back(Sheet.ToDispatch());
      Objects.push_back(
          DispGetByName(Sheet.ToDispatch().Get(), u"Range", {OleVariant(u"A1:B2")}).ToDispatch());
      Objects.push_back(DispGetByName(Excel.Get(), u"ActiveWindow").ToDispatch());
    } catch (const std::exception&) {
    }
    Server->Journal().Clear();
  }

  void Stop() {
    Sink = nullptr;
    Objects.clear();
    delete std::exchange(Form, nullptr);
    App = nullptr;
  }
};

// The storage by-reference arguments point into; it outlives the Invoke.
struct TRefStorage {
  WordBool Bools[4] = {};
  std::int32_t Ints[4] = {};
  double Doubles[4] = {};
  TByRefString Strings[2] = {TByRefString(u""), TByRefString(u"Sheet1")};
  IDispatch* Dispatches[2] = {};
  OleVariant Variants[4];
  alignas(16) std::uint8_t Raw[32] = {}; // for type codes this runtime does not know
};

OleVariant MakeArg(TBytes& In, TSession& S, TRefStorage& R, std::vector<OleVariant>& Block) {
  const std::uint32_t Kind = In.Below(20);
  switch (Kind) {
  case 0: return OleVariant();
  case 1: return OleVariant::Null();
  case 2: return OleVariant(static_cast<std::int32_t>(In.Word()));
  case 3: return OleVariant(In.Byte() & 1 ? true : false);
  case 4: return OleVariant::FromBool(static_cast<std::int16_t>(In.Word()));
  case 5: return OleVariant(In.Byte() & 1 ? u"True" : u"12");
  case 6:
  case 7: return OleVariant(S.Objects[In.Below(static_cast<std::uint32_t>(S.Objects.size()))].Get());
  case 8: return OleVariant::Error(Codes[In.Below(std::size(Codes))]);
  case 9:
  case 10: return OleVariant::ByRef(VT_BOOL, In.Byte() & 7 ? &R.Bools[In.Below(4)] : nullptr);
  case 11: return OleVariant::ByRef(VT_I4, &R.Ints[In.Below(4)]);
  case 12: return OleVariant::ByRef(VT_R8, &R.Doubles[In.Below(4)]);
  case 13: return OleVariant::ByRef(VT_BSTR, &R.Strings[In.Below(2)]);
  case 14: {
    IDispatch*& Slot = R.Dispatches[In.Below(2)];
    Slot = S.Objects[In.Below(static_cast<std::uint32_t>(S.Objects.size()))].Get();
    return OleVariant::ByRef(VT_DISPATCH, &Slot);
  }
  case 15: { // a variant reference to a stored variant, which may refer on to another or to itself
    OleVariant& Target = R.Variants[In.Below(4)];
    const std::uint32_t Inner = In.Below(4);
    if (Inner == 0)
      Target = OleVariant::ByRef(VT_VARIANT, &Target);
    else if (Inner == 1)
      Target = OleVariant::ByRef(VT_VARIANT, &R.Variants[In.Below(4)]);
    else if (Inner == 2)
      Target = OleVariant::ByRef(VT_BOOL, &R.Bools[0]);
    else
      Target = OleVariant(S.Objects[In.Below(static_cast<std::uint32_t>(S.Objects.size()))].Get());
    return OleVariant::ByRef(VT_VARIANT, &Target);
  }
  case 16: // a variant reference into the argument block itself (itself included)
    return Block.empty()
               ? OleVariant()
               : OleVariant::ByRef(VT_VARIANT, &Block[In.Below(static_cast<std::uint32_t>(Block.size()))]);
  case 17: return OleVariant::ByRef(static_cast<VARTYPE>(In.Byte() & 0x7F), R.Raw);
  case 18: return OleVariant(VarArrayOf({OleVariant(1), OleVariant(u"x")}));
  default: return OleVariant::ByRef(VT_VARIANT, nullptr);
  }
}

void InvokeOnce(TBytes& In, TSession& S) {
  if (!S.Sink) return;
  const DISPID Id = In.Byte() & 0x80 ? static_cast<DISPID>(In.Word()) : DispIds[In.Below(std::size(DispIds))];
  const std::uint32_t Count = In.Below(6);
  TRefStorage Refs;
  std::vector<OleVariant> Block(Count);
  for (std::size_t i = 0; i < Count; ++i)
    Block[i] = MakeArg(In, S, Refs, Block);
  std::vector<DISPID> Named(In.Below(Count + 2));
  for (DISPID& N : Named)
    N = static_cast<DISPID>(In.Below(4)) - 1;
  const std::uint8_t Shape = In.Byte();
  DISPPARAMS Params;
  Params.rgvarg = Shape & 1 ? nullptr : Block.data();
  Params.cArgs =
      Shape & 2 ? static_cast<std::uint32_t>(Named.size()) : Count; // may promise more than there is
  if (!Params.rgvarg && Params.cArgs > Count) Params.cArgs = Count + In.Below(3);
  if (Params.rgvarg && Params.cArgs > Count) Params.cArgs = Count; // a real array is never overrun
  Params.rgdispidNamedArgs = Shape & 4 ? nullptr : Named.data();
  Params.cNamedArgs = static_cast<std::uint32_t>(Named.size());
  S.Action = static_cast<TAction>(In.Below(static_cast<std::uint32_t>(TAction::Count)));
  S.Code = Codes[In.Below(std::size(Codes))];
  S.Raised = false;
  ComPtr<IDispatch> Sink = S.Sink; // the call keeps the sink alive, as the source does
  OleVariant Result;
  EXCEPINFO Info;
  std::uint32_t ArgErr = 0;
  const HRESULT hr = Sink->Invoke(Id, GUID_NULL, 0, DISPATCH_METHOD, &Params, Shape & 8 ? nullptr : &Result,
                                  Shape & 16 ? nullptr : &Info, Shape & 32 ? nullptr : &ArgErr);
  if (S.Raised && SUCCEEDED(hr)) Broken("a handler raised and Invoke reported success");
  if (!Result.IsEmpty()) Broken("the sink wrote the result variant");
  S.Action = TAction::None;
}

} // namespace
} // namespace officecomp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace officecomp;
  namespace xl = officecomp::office::excel;
  static xl::ExcelDoubleRegistration Registration = xl::RegisterExcelDouble();
  TExceptionHandlerScope Hook{[](const std::exception&) {}};
  fuzz::TBytes In(Data, Size);
  fuzz::TSession S;
  try {
    S.Start(In);
    for (int Steps = 0; !In.Empty() && Steps < 64; ++Steps) {
      switch (In.Below(8)) {
      case 0:
        if (S.App) S.Assign(In.Word());
        break;
      case 1:
        if (!S.App || !S.App->GetActive()) S.Start(In);
        break;
      default: fuzz::InvokeOnce(In, S); break;
      }
    }
  } catch (const std::exception&) {
    // a failure outside the sink (activation against the double) ends the sequence
  }
  S.Stop();
  ClearErrorInfo();
  if (!xl::ExcelDouble::LeftOvers().empty()) {
    std::fprintf(stderr, "left alive: %s\n", xl::ExcelDouble::LeftOvers().c_str());
    std::abort();
  }
  return 0;
}
