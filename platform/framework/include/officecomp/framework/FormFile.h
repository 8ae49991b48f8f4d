// The class-independent tree of a form file: objects, their properties and the tagged values both form
// formats (text and binary stream) carry. Readers build it, writers walk it; no class is known here.
#pragma once

#include "officecomp/base/Exception.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace officecomp {

// A malformed form file. The message of a text-format error starts with "Line N: ".
class EParserError : public Exception {
public:
  using Exception::Exception;
};

// The kind of a value, one per tag of the binary format. Integers form one kind: the value is all that
// is kept, the binary writer picks the smallest of 1/2/4/8 bytes that holds it.
enum class TFormValueKind : std::uint8_t {
  Null,       // a null variant (Null)
  List,       // ( ... )
  Integer,    // vaInt8/16/32/64
  Extended,   // 80-bit float (text: 18 digits after the point, or d.ddddddddddddddd with an exponent)
  Double,     // 64-bit float (text: a plain float with a point or an exponent, 2.0, 1E15)
  Single,     // 32-bit float, suffix s
  Currency,   // 64-bit integer scaled by 10000, suffix c
  Date,       // 64-bit float (days), suffix d
  String,     // 8-bit bytes, up to 255
  LString,    // 8-bit bytes, any length
  WString,    // UTF-16 code units
  UTF8String, // UTF-8 bytes
  Ident,      // identifier (enumeration name, component reference), also dotted
  False,
  True,
  Binary,     // { hex }
  Set,        // [a, b]
  Nil,        // nil
  Collection, // < item ... end >
};

// The ten little-endian bytes of an 80-bit float, kept as read so that any value round-trips.
struct TFormExtended {
  std::array<std::uint8_t, 10> Bytes{};

  static TFormExtended FromLongDouble(long double value);
  long double ToLongDouble() const;
  friend bool operator==(const TFormExtended&, const TFormExtended&) = default;
};

struct TFormValue;
struct TFormProperty;

// One item of a collection: an optional index and its properties.
struct TFormCollectionItem {
  std::optional<std::int64_t> Index;
  std::vector<TFormProperty> Properties;
  int Line = 0; // line of `item` in a text file, 0 when read from binary
};

// A tagged value. Payload by kind:
//   Integer, Currency (scaled by 10000)            -> std::int64_t
//   Double, Date                                   -> double
//   Single                                         -> float
//   Extended                                       -> TFormExtended
//   String, LString, UTF8String, Ident, Binary     -> std::string (raw bytes)
//   WString                                        -> std::u16string
//   List                                           -> std::vector<TFormValue>
//   Set                                            -> std::vector<std::string> (element names)
//   Collection                                     -> std::vector<TFormCollectionItem>
//   Null, False, True, Nil                         -> nothing
// The accessors raise EConvertError when the value holds another payload.
struct TFormValue {
  using TPayload =
      std::variant<std::monostate, std::int64_t, double, float, TFormExtended, std::string, std::u16string,
                   std::vector<TFormValue>, std::vector<std::string>, std::vector<TFormCollectionItem>>;

  TFormValueKind Kind = TFormValueKind::Null;
  TPayload Payload;

  static TFormValue MakeNull();
  static TFormValue MakeNil();
  static TFormValue MakeBoolean(bool value);
  static TFormValue MakeInteger(std::int64_t value);
  static TFormValue MakeExtended(long double value);
  static TFormValue MakeExtended(TFormExtended value);
  static TFormValue MakeDouble(double value);
  static TFormValue MakeSingle(float value);
  static TFormValue MakeCurrency(std::int64_t scaledBy10000);
  static TFormValue MakeDate(double days);
  // 8-bit bytes: String when they fit 255 bytes, LString otherwise.
  static TFormValue MakeString(std::string bytes);
  static TFormValue MakeWString(std::u16string units);
  static TFormValue MakeUTF8String(std::string utf8);
  static TFormValue MakeIdent(std::string name);
  static TFormValue MakeBinary(std::string bytes);
  static TFormValue MakeSet(std::vector<std::string> names);
  static TFormValue MakeList(std::vector<TFormValue> items);
  static TFormValue MakeCollection(std::vector<TFormCollectionItem> items);

  bool IsString() const; // String, LString, WString or UTF8String
  bool IsFloat() const;  // Extended, Double, Single, Currency or Date

  std::int64_t AsInteger() const;                               // Integer
  long double AsFloat() const;                                  // any float kind (Currency divided by 10000)
  const std::string& AsBytes() const;                           // String, LString, UTF8String, Ident, Binary
  const std::u16string& AsWide() const;                         // WString
  std::string AsUtf8() const;                                   // any string kind; 8-bit bytes taken as UTF-8
  std::u16string AsUtf16() const;                               // any string kind; 8-bit bytes taken as UTF-8
  const std::vector<TFormValue>& AsList() const;                // List
  const std::vector<std::string>& AsSet() const;                // Set
  const std::vector<TFormCollectionItem>& AsCollection() const; // Collection
  const TFormExtended& AsExtended() const;                      // Extended

  friend bool operator==(const TFormValue&, const TFormValue&) = default;
};

// `Name = value`; Name may be a dotted path (Font.Style).
struct TFormProperty {
  std::string Name;
  TFormValue Value;
  int Line = 0; // line of the property in a text file, 0 when read from binary
};

// Filer flags of an object (the low bits of the binary prefix byte F0 | flags).
enum : std::uint8_t {
  ffInherited = 0x01, // `inherited` instead of `object`
  ffChildPos = 0x02,  // a child position [n] follows
  ffInline = 0x04,    // `inline` instead of `object`
};

// `object Name: TClass [n]` ... `end`.
struct TFormObject {
  std::uint8_t Flags = 0;    // ffInherited | ffChildPos | ffInline
  std::int32_t Position = 0; // meaningful when Flags has ffChildPos
  std::string ClassName;
  std::string Name; // may be empty
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
  int Line = 0; // line of `object` in a text file, 0 when read from binary

  const TFormProperty* FindProperty(std::string_view name) const; // exact name, nullptr if absent
};

inline bool operator==(const TFormCollectionItem& a, const TFormCollectionItem& b);
inline bool operator==(const TFormProperty& a, const TFormProperty& b) {
  return a.Name == b.Name && a.Value == b.Value; // lines are where a value came from, not part of it
}
inline bool operator==(const TFormCollectionItem& a, const TFormCollectionItem& b) {
  return a.Index == b.Index && a.Properties == b.Properties;
}
inline bool operator==(const TFormObject& a, const TFormObject& b) {
  return a.Flags == b.Flags && (!(a.Flags & ffChildPos) || a.Position == b.Position) &&
         a.ClassName == b.ClassName && a.Name == b.Name && a.Properties == b.Properties &&
         a.Children == b.Children;
}

// The two formats. Readers raise EParserError on malformed input (text errors name the line) and leave
// nothing behind; writers do not fail on a well-formed tree. Both readers refuse anything after the root
// object and name the offset where it starts.
enum class TFormFileFormat { Text, Binary };

// Binary: starts with the signature "TPF0" or with a resource header (FF 0A 00 ...); anything else is text.
TFormFileFormat DetectFormFileFormat(std::string_view data);

// Reads either format, as DetectFormFileFormat tells. Input shorter than the binary signature is
// neither format: EParserError "Input is neither a text nor a binary form file".
TFormObject ReadFormFile(std::string_view data);

// Text format: the designer's own layout (two-space indent, strings with #nnn codes and + continuation).
// A UTF-8 byte order mark at the start is skipped; the writer puts one first when a name (class,
// object, property, identifier) holds non-ASCII bytes.
struct TFormTextOptions {
  std::string_view LineBreak = "\r\n"; // the designer writes CRLF
};
TFormObject ReadFormText(std::string_view text);
std::string WriteFormText(const TFormObject& root, const TFormTextOptions& options = {});

// Binary stream format: "TPF0" and the tagged values. The reader skips a resource header; the writer
// adds one (class name in upper case) when asked.
TFormObject ReadFormBinary(std::string_view data);
std::string WriteFormBinary(const TFormObject& root, bool withResourceHeader = false);

// The framework's conversions between the formats, class-independent. Both raise EParserError on a
// malformed input and write nothing to the output stream then; stream failures raise EParserError too.
// Text to binary adds no resource header.
std::string ObjectTextToBinary(std::string_view text);
std::string ObjectBinaryToText(std::string_view data, const TFormTextOptions& options = {});
void ObjectTextToBinary(std::istream& input, std::ostream& output);
void ObjectBinaryToText(std::istream& input, std::ostream& output, const TFormTextOptions& options = {});

} // namespace officecomp
