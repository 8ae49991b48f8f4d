// OleVariant and SafeArray on the portable runtime: the 16-byte variant, its shared string texts and
// their pool, raw access, and arrays of variants.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "../VariantRules.h"
#include "officecomp/base/SysUtils.h"

namespace officecomp {

using namespace detail;

// ---- Construction and lifetime ----------------------------------------------------------------

namespace {

// Released texts are kept for the next string variants of the thread, with the room their string
// had, up to a few: making a short string variant then costs about what making the string does.
// Under AddressSanitizer every text is freed, so that a text used after its release still shows.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned KeptTexts = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr unsigned KeptTexts = 0;
#else
constexpr unsigned KeptTexts = 16;
#endif
#else
constexpr unsigned KeptTexts = 16;
#endif
constexpr std::size_t KeptLength = 64; // longer texts give their memory back

// A per-thread stack of blocks nobody refers to: Free[0] to Free[Count - 1] belong to the pool,
// the slots above are stale. The array has at least one slot because a zero KeptTexts would give
// an array of size 0.
struct TTextPool {
  detail::TBstrBlock* Free[KeptTexts ? KeptTexts : 1];
  unsigned Count = 0;
  ~TTextPool();
};
// Set when the thread's pool is gone (its end, or the main thread's static destruction): texts
// released later are simply freed.
thread_local bool TextPoolGone = false;
// Thread-local, so the pool needs no lock. A block made on one thread and released last on another
// goes to the pool of the releasing thread.
thread_local TTextPool TextPool;
TTextPool::~TTextPool() {
  TextPoolGone = true;
  while (Count)
    delete Free[--Count];
}

// Returns a block with one reference, owned by the caller: the last kept block with its text
// replaced, or a new one when the pool is empty, gone or switched off.
template <class S> detail::TBstrBlock* NewText(S&& text) {
  if (KeptTexts && !TextPoolGone && TextPool.Count) {
    detail::TBstrBlock* b = TextPool.Free[--TextPool.Count];
    try {
      b->Text.assign(std::forward<S>(text));
    } catch (...) {
      // The block has already left the pool and no variant holds it yet, so it would leak if the
      // assignment ran out of memory.
      delete b;
      throw;
    }
    // A pooled block comes back with a count of 0. Relaxed order is enough because no other thread
    // can see the block yet.
    b->Refs.store(1, std::memory_order_relaxed);
    return b;
  }
  return new detail::TBstrBlock{1, WideString(std::forward<S>(text))};
}

void ReleaseText(detail::TBstrBlock* b) noexcept {
  // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
  // acquire-release order makes the other threads' reads of the text finish before it is cleared
  // or freed here.
  if (b->Refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // The capacity is tested, not the length: a 3-character text in a buffer of 1000 would otherwise
  // keep that buffer alive in the pool.
  if (KeptTexts && !TextPoolGone && TextPool.Count < KeptTexts && b->Text.capacity() <= KeptLength) {
    b->Text.clear();
    TextPool.Free[TextPool.Count++] = b;
  } else {
    delete b;
  }
}

} // namespace

// A null pointer gives an empty text, not an empty variant. A VT_BSTR here has a block from
// construction on, so the readers use FBstr without a null test.
OleVariant::OleVariant(const char16_t* s) : FType(VT_BSTR), FI8(0) {
  FBstr = NewText(std::u16string_view(s ? s : u""));
}
OleVariant::OleVariant(std::u16string_view s) : FType(VT_BSTR), FI8(0) {
  FBstr = NewText(s);
}
OleVariant::OleVariant(const WideString& s) : FType(VT_BSTR), FI8(0) {
  FBstr = NewText(s);
}
OleVariant::OleVariant(WideString&& s) : FType(VT_BSTR), FI8(0) {
  FBstr = NewText(std::move(s));
}
OleVariant::OleVariant(const char* utf8) : OleVariant(std::string_view(utf8 ? utf8 : "")) {}
OleVariant::OleVariant(std::string_view utf8) : FType(VT_BSTR), FI8(0) {
  FBstr = NewText(Utf8ToUtf16(utf8));
}
// A null pointer is allowed and keeps the type VT_DISPATCH; the variant takes its own reference
// only when there is an object.
OleVariant::OleVariant(IDispatch* p) noexcept : FType(VT_DISPATCH), FI8(0) {
  FDispatch = p;
  if (p) p->AddRef();
}
OleVariant::OleVariant(IUnknown* p) noexcept : FType(VT_UNKNOWN), FI8(0) {
  FUnknown = p;
  if (p) p->AddRef();
}
OleVariant::OleVariant(const SafeArray& a) : FType(static_cast<VARTYPE>(VT_ARRAY | a.ElementType())), FI8(0) {
  FArray = new SafeArray(a);
}
OleVariant::OleVariant(SafeArray&& a) : FType(static_cast<VARTYPE>(VT_ARRAY | a.ElementType())), FI8(0) {
  FArray = new SafeArray(std::move(a));
}

// Called with the type and bits already copied from o, to turn the borrowed pointer into one of
// its own. The last branch takes any remaining type for an owned array, so callers must come here
// only with an owning type.
void OleVariant::CopyOwned(const OleVariant& o) {
  // the bits are o's; on failure (no memory) *this must not own o's block
  if (FType == VT_BSTR) {
    FBstr->Refs.fetch_add(1, std::memory_order_relaxed); // the text is shared, never changed
  } else if (FType == VT_DISPATCH || FType == VT_UNKNOWN) {
    if (FUnknown) FUnknown->AddRef();
  } else {
    const VARTYPE t = FType;
    // While the type is VT_EMPTY, a throwing array copy leaves a variant that releases nothing.
    // With the array type still set, its destructor would delete the array that o owns.
    FType = VT_EMPTY;
    FArray = new SafeArray(*o.FArray);
    FType = t;
  }
}

OleVariant& OleVariant::operator=(const OleVariant& o) {
  if (this != &o) {
    // The copy is made before anything is released: if it throws, *this is unchanged, and o may
    // even be an element of the array that the move is about to free.
    OleVariant copy(o);
    *this = std::move(copy);
  }
  return *this;
}

OleVariant& OleVariant::operator=(OleVariant&& o) noexcept {
  if (this != &o) {
    Clear();
    // Taking the type and the bits out of o leaves it empty, so the block, array or interface
    // reference is released once, by *this.
    FType = std::exchange(o.FType, static_cast<VARTYPE>(VT_EMPTY));
    FUI8 = std::exchange(o.FUI8, 0);
  }
  return *this;
}

// The type, and for interfaces the pointer, is reset before the release, because Release can run
// foreign code that reaches this variant again. By-reference arrays are left alone: 0x600C &
// 0x6000 is 0x6000, not VT_ARRAY (0x2000), so their memory stays with its owner.
void OleVariant::ReleaseSlow() noexcept {
  const VARTYPE t = FType;
  FType = VT_EMPTY;
  if (t == VT_BSTR) {
    ReleaseText(FBstr);
  } else if (t == VT_DISPATCH || t == VT_UNKNOWN) {
    if (IUnknown* p = FUnknown) {
      FUnknown = nullptr;
      p->Release();
    }
  } else if ((t & (VT_ARRAY | VT_BYREF)) == VT_ARRAY) {
    delete FArray;
  }
  FUI8 = 0;
}

void OleVariant::Clear() noexcept {
  if (OwnsSomething()) ReleaseSlow();
  FType = VT_EMPTY;
  FUI8 = 0;
}

OleVariant OleVariant::Null() noexcept {
  return OleVariantAccess::Make<&OleVariant::FI8>(VT_NULL, std::int64_t{0});
}
OleVariant OleVariant::FromBool(WordBool w) noexcept {
  return OleVariantAccess::Make<&OleVariant::FBool>(VT_BOOL, w);
}
// VT_CY is an integer count of ten-thousandths, so 1.5 is stored as 15000; Value is taken as it
// is, without scaling.
OleVariant OleVariant::FromCurrency(Currency c) noexcept {
  return OleVariantAccess::Make<&OleVariant::FI8>(VT_CY, c.Value);
}
OleVariant OleVariant::FromDate(double serial) noexcept {
  return OleVariantAccess::Make<&OleVariant::FR8>(VT_DATE, serial);
}
OleVariant OleVariant::FromUInt32(std::uint32_t x) noexcept {
  return OleVariantAccess::Make<&OleVariant::FUI4>(VT_UI4, x);
}
OleVariant OleVariant::FromUInt8(std::uint8_t x) noexcept {
  return OleVariantAccess::Make<&OleVariant::FUI1>(VT_UI1, x);
}
OleVariant OleVariant::FromInt8(std::int8_t x) noexcept {
  return OleVariantAccess::Make<&OleVariant::FI1>(VT_I1, x);
}
OleVariant OleVariant::FromUInt16(std::uint16_t x) noexcept {
  return OleVariantAccess::Make<&OleVariant::FUI2>(VT_UI2, x);
}
OleVariant OleVariant::FromUInt64(std::uint64_t x) noexcept {
  return OleVariantAccess::Make<&OleVariant::FUI8>(VT_UI8, x);
}
// The variant only borrows ref and never frees it, so the target must outlive every use. VT_I4 (3)
// becomes 0x4003.
OleVariant OleVariant::ByRef(VARTYPE type, void* ref) noexcept {
  return OleVariantAccess::Make<&OleVariant::FRef>(static_cast<VARTYPE>(type | VT_BYREF), ref);
}

// ---- Raw access -------------------------------------------------------------------------------

std::int16_t OleVariant::AsI2() const {
  if (FType != VT_I2) WrongType(FType, "Smallint");
  return FI2;
}
std::int32_t OleVariant::AsI4() const {
  // VT_INT uses the same 32-bit slot as VT_I4, so both are read without conversion.
  if (FType != VT_I4 && FType != VT_INT) WrongType(FType, "Integer");
  return FI4;
}
std::int64_t OleVariant::AsI8() const {
  if (FType != VT_I8) WrongType(FType, "Int64");
  return FI8;
}
float OleVariant::AsR4() const {
  if (FType != VT_R4) WrongType(FType, "Single");
  return FR4;
}
double OleVariant::AsR8() const {
  if (FType != VT_R8) WrongType(FType, "Double");
  return FR8;
}
double OleVariant::AsDate() const {
  if (FType != VT_DATE) WrongType(FType, "Date");
  return FR8;
}
Currency OleVariant::AsCurrency() const {
  if (FType != VT_CY) WrongType(FType, "Currency");
  return Currency{FI8};
}
WordBool OleVariant::AsBool() const {
  if (FType != VT_BOOL) WrongType(FType, "Boolean");
  return FBool;
}
HRESULT OleVariant::AsError() const {
  if (FType != VT_ERROR) WrongType(FType, "Error");
  return FError;
}
// The view points into the shared block: it is valid only while this variant, or a copy sharing
// the text, still holds it.
std::u16string_view OleVariant::AsBstr() const {
  if (FType != VT_BSTR) WrongType(FType, "OleStr");
  return FBstr->Text;
}
// The pointer is returned without AddRef; a caller that keeps it beyond the variant's life must
// take its own reference.
IDispatch* OleVariant::AsDispatch() const {
  if (FType != VT_DISPATCH) WrongType(FType, "Dispatch");
  return FDispatch;
}
IUnknown* OleVariant::AsUnknown() const {
  if (FType != VT_UNKNOWN && FType != VT_DISPATCH) WrongType(FType, "Unknown");
  return FUnknown;
}
const SafeArray& OleVariant::AsArray() const {
  if ((FType & (VT_ARRAY | VT_BYREF)) != VT_ARRAY) WrongType(FType, "Array");
  return *FArray;
}
// Changes stay in this variant, since copying a variant copies its array and does not share it.
SafeArray& OleVariant::AsArray() {
  if ((FType & (VT_ARRAY | VT_BYREF)) != VT_ARRAY) WrongType(FType, "Array");
  return *FArray;
}
void* OleVariant::RefPtr() const {
  if (!IsByRef()) WrongType(FType, "ByRef");
  return FRef;
}

// ---- Comparison and text ----------------------------------------------------------------------

bool operator==(const OleVariant& a, const OleVariant& b) {
  // No coercion takes place: a VT_I2 of 1 and a VT_I4 of 1 are different.
  if (a.FType != b.FType) return false;
  if (a.IsByRef()) return a.FRef == b.FRef;
  if (a.IsArray()) return *a.FArray == *b.FArray;
  switch (a.FType) {
  case VT_EMPTY:
  case VT_NULL: return true;
  // Copies share one block, so the address test often saves comparing the characters.
  case VT_BSTR: return a.FBstr == b.FBstr || a.FBstr->Text == b.FBstr->Text;
  case VT_R4: return a.FR4 == b.FR4;
  case VT_R8:
  case VT_DATE: return a.FR8 == b.FR8;
  case VT_I1:
  case VT_UI1: return a.FUI1 == b.FUI1;
  case VT_I2:
  case VT_UI2:
  case VT_BOOL: return a.FUI2 == b.FUI2;
  case VT_I4:
  case VT_UI4:
  case VT_INT:
  case VT_UINT:
  case VT_ERROR: return a.FUI4 == b.FUI4;
  default: return a.FUI8 == b.FUI8; // 64-bit values, currency, interfaces by address
  }
}
// ---- SafeArray --------------------------------------------------------------------------------

SafeArray::SafeArray(VARTYPE elementType, std::span<const SafeArrayBound> bounds)
    : FElementType(elementType), FBounds(bounds.begin(), bounds.end()) {
  if (bounds.empty() || !IsStorableElement(elementType)) throw EVariantError("Invalid safe array");
  std::size_t count = 1;
  for (const SafeArrayBound& b : bounds) {
    // Dividing first detects a product that would wrap before it is computed. A zero count skips
    // the division and makes an array without elements.
    if (b.Count != 0 && count > std::numeric_limits<std::size_t>::max() / b.Count)
      throw EVariantError("Invalid safe array");
    count *= b.Count;
  }
  OleVariant init;
  // Elements start as Empty converted to the element type; those of a VT_VARIANT array stay Empty,
  // and VT_ERROR elements are set to S_OK below.
  if (elementType != VT_VARIANT) VariantChangeType(init, OleVariant(), elementType);
  if (elementType == VT_ERROR) init = OleVariant::Error(S_OK);
  FData.assign(count, init);
}

VARTYPE SafeArray::ElementType() const noexcept {
  return FElementType;
}
std::uint32_t SafeArray::DimCount() const noexcept {
  return static_cast<std::uint32_t>(FBounds.size());
}
std::size_t SafeArray::ElementCount() const noexcept {
  return FData.size();
}

// Dimensions are numbered from 1, as in the automation API, hence the dim - 1.
SafeArrayBound SafeArray::Bound(std::uint32_t dim) const {
  if (dim < 1 || dim > FBounds.size())
    throw EVariantBadIndexError("Variant or safe array index out of bounds");
  return FBounds[dim - 1];
}

std::int32_t SafeArray::LowerBound(std::uint32_t dim) const {
  return Bound(dim).LowerBound;
}

std::int32_t SafeArray::UpperBound(std::uint32_t dim) const {
  const SafeArrayBound b = Bound(dim);
  // Computed in 64 bits because Count is unsigned and may exceed the signed range. Lower bound 1
  // with 3 elements gives 3; lower bound 0 with none gives -1, below the lower bound.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(b.LowerBound) +
                                   static_cast<std::int64_t>(b.Count) - 1);
}

// The first index varies fastest. With bounds 0..1 and 1..3, the indices {1, 3} give 1 * 1 + 2 * 2
// = 5, the last of 6 elements.
std::size_t SafeArray::Offset(std::span<const std::int32_t> indices) const {
  if (indices.size() != FBounds.size())
    throw EVariantBadIndexError("Variant or safe array index out of bounds");
  std::size_t offset = 0, stride = 1;
  for (std::size_t d = 0; d < FBounds.size(); ++d) {
    // The 64-bit subtraction cannot overflow, even for a large index over a negative lower bound.
    const std::int64_t rel = static_cast<std::int64_t>(indices[d]) - FBounds[d].LowerBound;
    if (rel < 0 || rel >= static_cast<std::int64_t>(FBounds[d].Count))
      throw EVariantBadIndexError("Variant or safe array index out of bounds");
    offset += static_cast<std::size_t>(rel) * stride;
    stride *= FBounds[d].Count;
  }
  return offset;
}

OleVariant SafeArray::Get(std::span<const std::int32_t> indices) const {
  return FData[Offset(indices)];
}

// index is the 0-based position in storage order, whatever the lower bounds are.
OleVariant SafeArray::Element(std::size_t index) const {
  if (index >= FData.size()) throw EVariantBadIndexError("Variant or safe array index out of bounds");
  return FData[index];
}

bool operator==(const SafeArray& a, const SafeArray& b) {
  return a.FElementType == b.FElementType && a.FBounds == b.FBounds && a.FData == b.FData;
}

void SafeArray::Put(std::span<const std::int32_t> indices, const OleVariant& value) {
  // The index is checked before the value is converted, and a failed conversion raises before the
  // assignment, so the slot keeps its old value in both cases.
  OleVariant& slot = FData[Offset(indices)];
  if (FElementType == VT_VARIANT) {
    slot = value;
    return;
  }
  slot = Coerce(value, FElementType, BaseTypeName(FElementType));
}

// ---- EXCEPINFO ---------------------------------------------------------------------------------

void SetExcepInfo(EXCEPINFO* info, HRESULT scode, std::u16string_view description,
                  std::u16string_view source) {
  if (!info) return;
  // Only these three fields are written; anything else in info stays as the caller left it.
  info->scode = scode;
  info->bstrDescription.assign(description);
  info->bstrSource.assign(source);
}

WideString ExcepDescription(const EXCEPINFO& info) {
  return info.bstrDescription;
}
WideString ExcepSource(const EXCEPINFO& info) {
  return info.bstrSource;
}
WideString ExcepHelpFile(const EXCEPINFO& info) {
  return info.bstrHelpFile;
}

void ClearExcepInfo(EXCEPINFO& info) noexcept {
  info = EXCEPINFO{};
}

// ---- TByRefString ------------------------------------------------------------------------------

TByRefString::~TByRefString() = default;

// The view is valid until the next Assign, which may move the text to another buffer.
std::u16string_view TByRefString::View() const noexcept {
  return FText;
}

void TByRefString::Assign(std::u16string_view text) {
  FText.assign(text);
}

} // namespace officecomp
