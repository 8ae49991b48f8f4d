// OleVariant and SafeArray on the system's runtime: a VARIANT whose strings are BSTRs and whose arrays
// are SAFEARRAYs, copied and cleared by VariantCopy and VariantClear; raw access, the system's coercion
// between numbers (VariantChangeTypeEx), by-reference strings and the EXCEPINFO texts.
#include <limits>
#include <new>
#include <vector>

#include "../VariantRules.h"
#include "Strings.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/base/SysUtils.h"

namespace officecomp {

using namespace detail;
using win::BstrView;

namespace {

// A new BSTR holding text; raises std::bad_alloc when the system has no memory for it.
BSTR AllocBstr(std::u16string_view text) {
  // SysAllocStringLen takes a UINT length. Without this check a longer text would be cut to the
  // low 32 bits of its size in a 64-bit build.
  if (text.size() > std::numeric_limits<UINT>::max()) throw std::bad_alloc();
  // The length is passed explicitly, so embedded null characters are kept, and empty text still
  // gives a real BSTR of length 0 instead of null.
  BSTR b = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
  if (!b) throw std::bad_alloc();
  return b;
}

// Running out of memory surfaces as std::bad_alloc, as in AllocBstr, so callers handle one
// exception for it whichever call failed.
[[noreturn]] void RaiseSystemFailure(HRESULT hr) {
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  throw EVariantError("Invalid variant operation (" + OleErrorMessage(hr) + ")");
}

VARIANT* Raw(const OleVariant& v) noexcept {
  return const_cast<OleVariant*>(&v); // the system's calls take a VARIANT* even where they only read
}

} // namespace

// ---- Construction and lifetime ----------------------------------------------------------------

OleVariant::OleVariant(const char16_t* s) : OleVariant(std::u16string_view(s ? s : u"")) {}
OleVariant::OleVariant(std::u16string_view s) : VARIANT{} {
  // The type is set only once the string exists, so vt never announces a BSTR that was not
  // allocated.
  bstrVal = AllocBstr(s);
  vt = VT_BSTR;
}
OleVariant::OleVariant(const WideString& s) : OleVariant(std::u16string_view(s)) {}
OleVariant::OleVariant(WideString&& s) : OleVariant(std::u16string_view(s)) {}
OleVariant::OleVariant(const char* utf8) : OleVariant(std::string_view(utf8 ? utf8 : "")) {}
OleVariant::OleVariant(std::string_view utf8) : OleVariant(std::u16string_view(Utf8ToUtf16(utf8))) {}
// The variant takes a reference of its own and the caller keeps his. A null pointer is allowed and
// still gives a VT_DISPATCH variant, not an empty one.
OleVariant::OleVariant(IDispatch* p) noexcept : VARIANT{} {
  vt = VT_DISPATCH;
  pdispVal = p;
  if (p) p->AddRef();
}
OleVariant::OleVariant(IUnknown* p) noexcept : VARIANT{} {
  vt = VT_UNKNOWN;
  punkVal = p;
  if (p) p->AddRef();
}
OleVariant::OleVariant(const SafeArray& a) : OleVariant(SafeArray(a)) {}
OleVariant::OleVariant(SafeArray&& a) : VARIANT{} {
  // The type must be read before the next line takes the pointer, because ElementType asks the
  // array itself. For 32-bit integers vt becomes VT_ARRAY | VT_I4, 0x2000 | 3 = 0x2003.
  const VARTYPE element = a.ElementType();
  parray = std::exchange(OleVariantAccess::Array(a), nullptr);
  vt = static_cast<VARTYPE>(VT_ARRAY | element);
}

// VariantCopy clears its target first, so the base must start as an empty VARIANT. Strings and
// arrays are duplicated and interfaces get another reference, but a by-reference variant copies
// only its pointer.
OleVariant::OleVariant(const OleVariant& o) : VARIANT{} {
  if (const HRESULT hr = ::VariantCopy(this, Raw(o)); FAILED(hr)) RaiseSystemFailure(hr);
}

OleVariant& OleVariant::operator=(const OleVariant& o) {
  if (this != &o) {
    // The copy is made before the old value is given up, so when copying throws, this variant is
    // unchanged.
    OleVariant copy(o);
    *this = std::move(copy);
  }
  return *this;
}

OleVariant& OleVariant::operator=(OleVariant&& o) noexcept {
  if (this != &o) {
    Clear();
    // Moves the bare VARIANT bytes without touching reference counts. The source must then be
    // marked empty, or both variants would free the same string, array or interface.
    static_cast<VARIANT&>(*this) = static_cast<const VARIANT&>(o);
    o.vt = VT_EMPTY;
    o.llVal = 0;
  }
  return *this;
}

void OleVariant::ReleaseSlow() noexcept {
  ::VariantClear(this);
  vt = VT_EMPTY;
  llVal = 0;
}

void OleVariant::Clear() noexcept {
  // Plain values skip the system call and are just reset below.
  if (OwnsSomething()) ReleaseSlow();
  vt = VT_EMPTY;
  llVal = 0;
}

OleVariant OleVariant::Null() noexcept {
  OleVariant v;
  v.vt = VT_NULL;
  return v;
}
OleVariant OleVariant::FromBool(WordBool w) noexcept {
  return OleVariant(w);
}
OleVariant OleVariant::FromCurrency(Currency c) noexcept {
  OleVariant v;
  v.vt = VT_CY;
  // VT_CY counts ten-thousandths, and Value is stored unscaled: 1.25 must arrive here as 12500.
  v.cyVal.int64 = c.Value;
  return v;
}
// An automation date counts days from 30 December 1899, with the time as a fraction: 1.5 is noon
// on 31 December 1899.
OleVariant OleVariant::FromDate(double serial) noexcept {
  OleVariant v;
  v.vt = VT_DATE;
  v.date = serial;
  return v;
}
OleVariant OleVariant::FromUInt32(std::uint32_t x) noexcept {
  OleVariant v;
  v.vt = VT_UI4;
  v.ulVal = x;
  return v;
}
OleVariant OleVariant::FromUInt8(std::uint8_t x) noexcept {
  OleVariant v;
  v.vt = VT_UI1;
  v.bVal = x;
  return v;
}
OleVariant OleVariant::FromInt8(std::int8_t x) noexcept {
  OleVariant v;
  v.vt = VT_I1;
  v.cVal = static_cast<CHAR>(x);
  return v;
}
OleVariant OleVariant::FromUInt16(std::uint16_t x) noexcept {
  OleVariant v;
  v.vt = VT_UI2;
  v.uiVal = x;
  return v;
}
OleVariant OleVariant::FromUInt64(std::uint64_t x) noexcept {
  OleVariant v;
  v.vt = VT_UI8;
  v.ullVal = x;
  return v;
}
// The variant only points at ref and does not own it, so the storage must outlive the variant and
// hold a value of the given type. VT_I4 gives vt 0x4000 | 3 = 0x4003.
OleVariant OleVariant::ByRef(VARTYPE type, void* ref) noexcept {
  OleVariant v;
  v.vt = static_cast<VARTYPE>(type | VT_BYREF);
  v.byref = ref;
  return v;
}

// ---- Raw access -------------------------------------------------------------------------------

std::int16_t OleVariant::AsI2() const {
  // The raw readers convert nothing: a VT_I4 holding 5 is refused here although the number would
  // fit. AsI4 and AsUnknown each accept a second type with the same layout.
  if (vt != VT_I2) WrongType(vt, "Smallint");
  return iVal;
}
std::int32_t OleVariant::AsI4() const {
  if (vt == VT_INT) return intVal;
  if (vt != VT_I4) WrongType(vt, "Integer");
  return lVal;
}
std::int64_t OleVariant::AsI8() const {
  if (vt != VT_I8) WrongType(vt, "Int64");
  return llVal;
}
float OleVariant::AsR4() const {
  if (vt != VT_R4) WrongType(vt, "Single");
  return fltVal;
}
double OleVariant::AsR8() const {
  if (vt != VT_R8) WrongType(vt, "Double");
  return dblVal;
}
double OleVariant::AsDate() const {
  if (vt != VT_DATE) WrongType(vt, "Date");
  return date;
}
Currency OleVariant::AsCurrency() const {
  if (vt != VT_CY) WrongType(vt, "Currency");
  return Currency{cyVal.int64};
}
WordBool OleVariant::AsBool() const {
  if (vt != VT_BOOL) WrongType(vt, "Boolean");
  return boolVal;
}
HRESULT OleVariant::AsError() const {
  if (vt != VT_ERROR) WrongType(vt, "Error");
  return scode;
}
// The view points into the variant's own BSTR, so it is valid only until the variant is changed or
// destroyed.
std::u16string_view OleVariant::AsBstr() const {
  if (vt != VT_BSTR) WrongType(vt, "OleStr");
  return BstrView(bstrVal);
}
// The pointer is borrowed: no reference is added, so a caller who keeps it longer than the variant
// must take one.
IDispatch* OleVariant::AsDispatch() const {
  if (vt != VT_DISPATCH) WrongType(vt, "Dispatch");
  return pdispVal;
}
IUnknown* OleVariant::AsUnknown() const {
  // IDispatch derives from IUnknown and both pointers share one slot of the union, so punkVal
  // reads either correctly.
  if (vt != VT_UNKNOWN && vt != VT_DISPATCH) WrongType(vt, "Unknown");
  return punkVal;
}
// The variant's SAFEARRAY* slot is a SafeArray: the class holds nothing but that pointer.
static_assert(sizeof(SafeArray) == sizeof(SAFEARRAY*) && std::is_standard_layout_v<SafeArray>);
const SafeArray& OleVariant::AsArray() const {
  // The array bit must be set and the by-reference bit clear. 0x2003 passes; 0x6003 does not,
  // because its slot holds the address of an array pointer, not the pointer itself.
  if ((vt & (VT_ARRAY | VT_BYREF)) != VT_ARRAY) WrongType(vt, "Array");
  return *reinterpret_cast<const SafeArray*>(&parray);
}
// Changes go straight into the variant's array. Its vt is not updated, so an array assigned
// through this reference must have the same element type.
SafeArray& OleVariant::AsArray() {
  if ((vt & (VT_ARRAY | VT_BYREF)) != VT_ARRAY) WrongType(vt, "Array");
  return *reinterpret_cast<SafeArray*>(&parray);
}
void* OleVariant::RefPtr() const {
  if (!IsByRef()) WrongType(vt, "ByRef");
  return byref;
}

// ---- Coercions --------------------------------------------------------------------------------

HRESULT detail::SystemChangeType(OleVariant& out, const OleVariant& in, VARTYPE type) noexcept {
  // The system writes into a temporary, so on failure out keeps its value, and out and in may be
  // the same variant. The invariant locale keeps the result independent of the user's regional
  // settings.
  OleVariant result;
  const HRESULT hr = ::VariantChangeTypeEx(&result, Raw(in), LOCALE_INVARIANT, 0, type);
  if (SUCCEEDED(hr)) out = std::move(result);
  return hr;
}

// ---- Comparison -------------------------------------------------------------------------------

bool operator==(const OleVariant& a, const OleVariant& b) {
  // Equality is strict about type: a VT_I4 of 5 and a VT_I8 of 5 differ.
  if (a.vt != b.vt) return false;
  // By-reference variants are equal only when they point at the same address; the values there are
  // not compared.
  if (a.IsByRef()) return a.byref == b.byref;
  if (a.IsArray()) return a.AsArray() == b.AsArray();
  switch (a.vt) {
  case VT_EMPTY:
  case VT_NULL: return true;
  case VT_BSTR: return a.bstrVal == b.bstrVal || BstrView(a.bstrVal) == BstrView(b.bstrVal);
  case VT_R4: return a.fltVal == b.fltVal;
  case VT_R8:
  case VT_DATE: return a.dblVal == b.dblVal;
  case VT_I1:
  // Signed and unsigned types of one width share a case: vt already matches, so comparing the bits
  // is enough.
  case VT_UI1: return a.bVal == b.bVal;
  case VT_I2:
  case VT_UI2:
  case VT_BOOL: return a.uiVal == b.uiVal;
  case VT_I4:
  case VT_UI4:
  case VT_INT:
  case VT_UINT:
  case VT_ERROR: return a.ulVal == b.ulVal;
  case VT_DISPATCH:
  // Compares the pointers as stored, without asking for COM identity, so two different interface
  // pointers of one object count as unequal.
  case VT_UNKNOWN: return a.punkVal == b.punkVal;
  default: return a.ullVal == b.ullVal; // 64-bit values and currency
  }
}

// ---- SafeArray --------------------------------------------------------------------------------

SafeArray::SafeArray(VARTYPE elementType, std::span<const SafeArrayBound> bounds) : FArray(nullptr) {
  if (bounds.empty() || bounds.size() > std::numeric_limits<UINT>::max() / 2 ||
      !IsStorableElement(elementType))
    throw EVariantError("Invalid safe array");
  std::vector<SAFEARRAYBOUND> system(bounds.size());
  std::size_t count = 1;
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    const SafeArrayBound& b = bounds[i];
    // Checks before multiplying that the product fits. With a 32-bit size_t, 65536 by 65536 stops
    // here, since 65536 > 4294967295 / 65536 = 65535. A count of 0 is allowed and must skip the
    // division.
    if (b.Count != 0 && count > std::numeric_limits<std::size_t>::max() / b.Count)
      throw EVariantError("Invalid safe array");
    count *= b.Count;
    system[i].cElements = b.Count;
    system[i].lLbound = b.LowerBound;
  }
  // Zero-filled storage is each type's zero: 0, false, S_OK, empty strings and variants, null objects.
  FArray = ::SafeArrayCreate(elementType, static_cast<UINT>(system.size()), system.data());
  if (!FArray) throw std::bad_alloc();
}

SafeArray::SafeArray(const SafeArray& o) : FArray(nullptr) {
  // A SafeArray without an array copies to another one without an array.
  if (o.FArray) {
    if (const HRESULT hr = ::SafeArrayCopy(o.FArray, &FArray); FAILED(hr)) RaiseSystemFailure(hr);
  }
}

SafeArray& SafeArray::operator=(const SafeArray& o) {
  if (this != &o) {
    SafeArray copy(o);
    *this = std::move(copy);
  }
  return *this;
}

SafeArray& SafeArray::operator=(SafeArray&& o) noexcept {
  if (this != &o) {
    // The old array must go before its pointer is overwritten; the source ends up with none, so
    // each array has one owner.
    if (FArray) ::SafeArrayDestroy(FArray);
    FArray = std::exchange(o.FArray, nullptr);
  }
  return *this;
}

SafeArray::~SafeArray() {
  if (FArray) ::SafeArrayDestroy(FArray);
}

VARTYPE SafeArray::ElementType() const noexcept {
  VARTYPE type = VT_EMPTY;
  // VT_EMPTY stands for "no array" and for a type the system cannot tell.
  if (FArray && FAILED(::SafeArrayGetVartype(FArray, &type))) type = VT_EMPTY;
  return type;
}

std::uint32_t SafeArray::DimCount() const noexcept {
  return FArray ? ::SafeArrayGetDim(FArray) : 0;
}

// Dimensions are numbered from 1, so 0 and anything above DimCount are refused, and so is every
// dimension of a null array.
SafeArrayBound SafeArray::Bound(std::uint32_t dim) const {
  LONG lower = 0, upper = 0;
  if (dim < 1 || dim > DimCount() || FAILED(::SafeArrayGetLBound(FArray, dim, &lower)) ||
      FAILED(::SafeArrayGetUBound(FArray, dim, &upper)))
    throw EVariantBadIndexError("Variant or safe array index out of bounds");
  // The count is upper - lower + 1: bounds 1 to 5 give 5, and an empty dimension, with upper one
  // below lower, gives 0. It is worked out in 64 bits because a range from -2147483648 to 0 does
  // not fit a LONG.
  return SafeArrayBound{lower, static_cast<std::uint32_t>(static_cast<std::int64_t>(upper) - lower + 1)};
}

std::int32_t SafeArray::LowerBound(std::uint32_t dim) const {
  return Bound(dim).LowerBound;
}

std::int32_t SafeArray::UpperBound(std::uint32_t dim) const {
  // Reverses the sum in Bound: lower bound 1 with 5 elements gives 5, with none gives 0.
  const SafeArrayBound b = Bound(dim);
  return static_cast<std::int32_t>(static_cast<std::int64_t>(b.LowerBound) +
                                   static_cast<std::int64_t>(b.Count) - 1);
}

std::size_t SafeArray::ElementCount() const noexcept {
  // A null array has 0 elements, a 3 by 4 array 12, and one empty dimension makes the whole
  // product 0.
  std::size_t n = FArray ? 1 : 0;
  for (std::uint32_t d = 1; d <= DimCount(); ++d)
    n *= FArray->rgsabound[DimCount() - d].cElements; // the system keeps the last dimension first
  return n;
}

// Turns indices into a position in storage, where the first dimension varies fastest. With bounds
// 0 to 2 and 0 to 3, indices (1, 2) give 1 * 1 + 2 * 3 = 7. There must be one index for each
// dimension.
std::size_t SafeArray::Offset(std::span<const std::int32_t> indices) const {
  if (indices.size() != DimCount()) throw EVariantBadIndexError("Variant or safe array index out of bounds");
  std::size_t offset = 0, stride = 1;
  for (std::uint32_t d = 1; d <= DimCount(); ++d) {
    const SafeArrayBound b = Bound(d);
    // Taken in 64 bits so that a large index and a negative lower bound cannot overflow; a
    // negative result means the index lies below the bound.
    const std::int64_t rel = static_cast<std::int64_t>(indices[d - 1]) - b.LowerBound;
    if (rel < 0 || rel >= static_cast<std::int64_t>(b.Count))
      throw EVariantBadIndexError("Variant or safe array index out of bounds");
    offset += static_cast<std::size_t>(rel) * stride;
    stride *= b.Count;
  }
  return offset;
}

namespace {
// The system's index vector: first dimension first.
std::vector<LONG> SystemIndices(std::span<const std::int32_t> indices) {
  return std::vector<LONG>(indices.begin(), indices.end());
}
} // namespace

OleVariant SafeArray::Get(std::span<const std::int32_t> indices) const {
  Offset(indices); // checks them, with our message
  std::vector<LONG> at = SystemIndices(indices);
  void* p = nullptr;
  if (const HRESULT hr = ::SafeArrayPtrOfIndex(FArray, at.data(), &p); FAILED(hr)) RaiseSystemFailure(hr);
  return OleVariant::ByRef(ElementType(), p).Deref();
}

OleVariant SafeArray::Element(std::size_t index) const {
  if (index >= ElementCount()) throw EVariantBadIndexError("Variant or safe array index out of bounds");
  // Index counts elements in storage order, the same numbering Offset produces. In an array of
  // 4-byte integers, element 7 starts at byte 28.
  void* p = static_cast<char*>(FArray->pvData) + index * FArray->cbElements;
  return OleVariant::ByRef(ElementType(), p).Deref();
}

void SafeArray::Put(std::span<const std::int32_t> indices, const OleVariant& value) {
  // Called only for its check; the position it returns is not needed.
  Offset(indices);
  std::vector<LONG> at = SystemIndices(indices);
  const VARTYPE type = ElementType();
  // An array of variants takes the value as it is; for other arrays it is first brought to the
  // element type, since the system reads the data as that type without converting.
  const OleVariant stored = type == VT_VARIANT ? value : Coerce(value, type, BaseTypeName(type));
  // The system copies what it is given: a variant, a BSTR or an interface itself, other values by address.
  void* data = nullptr;
  switch (type) {
  case VT_VARIANT: data = Raw(stored); break;
  case VT_BSTR: data = stored.bstrVal; break;
  case VT_DISPATCH:
  case VT_UNKNOWN: data = stored.punkVal; break;
  // All members of the union start at the same address, so the address of llVal serves for numbers
  // of each width.
  default: data = const_cast<LONGLONG*>(&stored.llVal); break;
  }
  if (const HRESULT hr = ::SafeArrayPutElement(FArray, at.data(), data); FAILED(hr)) RaiseSystemFailure(hr);
}

bool operator==(const SafeArray& a, const SafeArray& b) {
  // Two null arrays get through this test, having type VT_EMPTY and no dimensions, and then
  // compare equal because both loops are empty.
  if (a.ElementType() != b.ElementType() || a.DimCount() != b.DimCount()) return false;
  for (std::uint32_t d = 1; d <= a.DimCount(); ++d)
    if (a.Bound(d) != b.Bound(d)) return false;
  for (std::size_t i = 0; i < a.ElementCount(); ++i)
    if (a.Element(i) != b.Element(i)) return false;
  return true;
}

// ---- TByRefString and EXCEPINFO ---------------------------------------------------------------

static_assert(sizeof(TByRefString) == sizeof(BSTR) && std::is_standard_layout_v<TByRefString>,
              "a by-reference string's slot is a BSTR");

TByRefString::~TByRefString() {
  ::SysFreeString(FText);
}

std::u16string_view TByRefString::View() const noexcept {
  return BstrView(FText);
}

void TByRefString::Assign(std::u16string_view text) {
  // The new string is made before the old one is freed. Text may therefore be a view of this very
  // string, and a failed allocation leaves the old text in place.
  BSTR fresh = AllocBstr(text);
  ::SysFreeString(std::exchange(FText, fresh));
}

void SetExcepInfo(EXCEPINFO* info, HRESULT scode, std::u16string_view description,
                  std::u16string_view source) {
  // Automation callers may pass null when they do not want the details.
  if (!info) return;
  BSTR d = AllocBstr(description), s = nullptr;
  // Both strings must exist before any field is written. If the second allocation fails, the first
  // is freed and info stays untouched; otherwise the strings belong to whoever holds info.
  try {
    s = AllocBstr(source);
  } catch (...) {
    ::SysFreeString(d);
    throw;
  }
  info->bstrDescription = d; // what the fields held before is not ours to free: callers may pass them
  info->bstrSource = s;      // uninitialised
  info->scode = scode;
}

// Returns a copy, as the two readers below do; the BSTR stays with info until ClearExcepInfo.
WideString ExcepDescription(const EXCEPINFO& info) {
  return WideString(BstrView(info.bstrDescription));
}
WideString ExcepSource(const EXCEPINFO& info) {
  return WideString(BstrView(info.bstrSource));
}
WideString ExcepHelpFile(const EXCEPINFO& info) {
  return WideString(BstrView(info.bstrHelpFile));
}

// Frees the strings info owns, so the fields must be initialised; null ones are fine for
// SysFreeString.
void ClearExcepInfo(EXCEPINFO& info) noexcept {
  ::SysFreeString(info.bstrSource);
  ::SysFreeString(info.bstrDescription);
  ::SysFreeString(info.bstrHelpFile);
  // Leaves null pointers behind, so clearing the same info again frees nothing twice.
  info = EXCEPINFO{};
}

} // namespace officecomp
