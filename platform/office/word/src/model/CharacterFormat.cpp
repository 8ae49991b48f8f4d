// The character format attributes of the Word double: their table, reads, checks and writes.
#include "officecomp/office/word/model/CharacterFormat.h"

#include "officecomp/base/SysUtils.h"

#include <array>
#include <cmath>

namespace officecomp::office::word::model {

namespace {

// Gives access to the attributes of a CharFormat by FormatAttr, with values passed as OleVariant.
// The table here and the switches of GetAttr and SetAttr expand from the same CharacterFormat.def,
// so an entry there reaches all three. A write first goes through CoerceAttr, which checks and
// normalises the value, and then through SetAttr, which stores it without checking. Info indexes
// the table by enumerator, so table and enumerators must keep the same order.
constexpr std::array<FormatAttrInfo, FormatAttrCount> Infos{{
#define OFFICECOMP_WORD_FORMAT(Name, Kind, Default) {#Name, FormatKind::Kind},
#include "officecomp/office/word/model/CharacterFormat.def"
}};

// A Flag reads as a boolean; TriState and Enum keep their number, so a TriState that is on reads
// as -1.
OleVariant Stored(std::int32_t v, FormatKind kind) {
  return kind == FormatKind::Flag ? OleVariant(v != 0) : OleVariant(v);
}
OleVariant Stored(float v, FormatKind) {
  return OleVariant(v);
}
OleVariant Stored(const std::u16string& v, FormatKind) {
  return OleVariant(std::u16string_view(v));
}

void Assign(std::int32_t& to, const OleVariant& v) {
  to = v.VType() == VT_BOOL ? (v.AsBool() != 0 ? -1 : 0) : v.AsI4();
}
void Assign(float& to, const OleVariant& v) {
  to = v.AsR4();
}
void Assign(std::u16string& to, const OleVariant& v) {
  to = v.AsBstr();
}

} // namespace

const FormatAttrInfo& Info(FormatAttr attr) noexcept {
  return Infos[static_cast<std::size_t>(attr)];
}

// Case is ignored here; a caller that needs the exact spelling compares the result with
// Info(attr).Name, as the file reader does.
std::optional<FormatAttr> FindFormatAttr(std::string_view name) noexcept {
  for (std::size_t i = 0; i < Infos.size(); ++i)
    if (SameText(Infos[i].Name, name)) return static_cast<FormatAttr>(i);
  return std::nullopt;
}

OleVariant GetAttr(const CharFormat& format, FormatAttr attr) {
  switch (attr) {
#define OFFICECOMP_WORD_FORMAT(Name, Kind, Default)                                                          \
  case FormatAttr::Name:                                                                                     \
    return Stored(format.Name, FormatKind::Kind);
#include "officecomp/office/word/model/CharacterFormat.def"
  }
  return OleVariant();
}

OleVariant MixedValue(FormatAttr attr) {
  switch (Info(attr).Kind) {
  case FormatKind::TriState:
  case FormatKind::Enum: return OleVariant(wdUndefined);
  case FormatKind::Flag: return OleVariant(false);
  case FormatKind::Text: return OleVariant(u"");
  case FormatKind::Points: return OleVariant(static_cast<float>(wdUndefined));
  }
  return OleVariant();
}

// A value that does not convert to a number is no toggle, which leaves it to CoerceAttr to report
// the type mismatch.
bool Toggles(FormatAttr attr, const OleVariant& value) {
  if (Info(attr).Kind != FormatKind::TriState) return false;
  OleVariant i;
  return SUCCEEDED(VariantChangeType(i, value.Deref(), VT_I4)) && i.AsI4() == wdToggle;
}

// Writes out only on success, so a refused value leaves the caller's variant as it was.
WordStatus CoerceAttr(FormatAttr attr, const OleVariant& given, OleVariant& out) {
  const OleVariant value = given.Deref();
  OleVariant v;
  switch (Info(attr).Kind) {
  case FormatKind::TriState:
  case FormatKind::Flag:
  case FormatKind::Enum: {
    HRESULT hr = VariantChangeType(v, value, VT_I4);
    if (hr == DISP_E_OVERFLOW) return WordStatus::OutOfRange();
    if (FAILED(hr)) return WordStatus::TypeMismatch();
    const std::int32_t i = v.AsI4();
    if (Info(attr).Kind == FormatKind::Enum) {
      // Neither marker can be stored: wdUndefined is what MixedValue reports for differing runs,
      // and a stored one would look the same.
      if (i == wdUndefined || i == wdToggle) return WordStatus::OutOfRange();
      out = OleVariant(i);
    } else {
      out = OleVariant(std::int32_t{i != 0 ? -1 : 0});
    }
    return {};
  }
  case FormatKind::Text:
    if (value.VType() == VT_DISPATCH || value.VType() == VT_UNKNOWN || value.IsArray() || value.IsNull())
      return WordStatus::TypeMismatch();
    if (FAILED(VariantChangeType(v, value, VT_BSTR))) return WordStatus::TypeMismatch();
    out = v;
    return {};
  case FormatKind::Points: {
    HRESULT hr = VariantChangeType(v, value, VT_R8);
    if (hr == DISP_E_OVERFLOW) return WordStatus::OutOfRange();
    if (FAILED(hr)) return WordStatus::TypeMismatch();
    const double points = v.AsR8();
    // The range is checked before rounding, so 0.9 is refused although it would round to 1.0. NaN
    // passes both comparisons and needs the isfinite test.
    if (!std::isfinite(points) || points < 1.0 || points > 1638.0) return WordStatus::OutOfRange();
    // Rounds to the nearest half point: 10.3 gives 20.6, then 21, then 10.5.
    out = OleVariant(static_cast<float>(std::round(points * 2.0) / 2.0));
    return {};
  }
  }
  return WordStatus::TypeMismatch();
}

// Expects a value from CoerceAttr; the type of the member picks the Assign overload that unpacks
// it.
void SetAttr(CharFormat& format, FormatAttr attr, const OleVariant& coerced) {
  switch (attr) {
#define OFFICECOMP_WORD_FORMAT(Name, Kind, Default)                                                          \
  case FormatAttr::Name:                                                                                     \
    Assign(format.Name, coerced);                                                                            \
    break;
#include "officecomp/office/word/model/CharacterFormat.def"
  }
}

} // namespace officecomp::office::word::model
