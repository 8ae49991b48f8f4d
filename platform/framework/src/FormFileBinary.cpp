// The binary form format: "TPF0", then each object as an optional prefix byte, class and name, tagged
// property values ended by 0 and child objects ended by 0; nothing may follow the root object. Every
// length is checked against the bytes that remain before anything is allocated.
#include "FormFileInternal.h"
#include "officecomp/framework/FormFile.h"

#include <bit>
#include <cstring>
#include <limits>

namespace officecomp {

using namespace formfile;

namespace {

// These numbers are stored in the files, so they cannot be renumbered. 0 is both the null value
// and the mark that ends a list, which is why the writer refuses null as a list item.
enum TValueTag : std::uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21,
};

constexpr std::string_view kSignature = "TPF0";
// A byte whose high four bits are all set is an object prefix, with the flags in its low four
// bits. Any other first byte is the length of the class name.
constexpr std::uint8_t kPrefixMark = 0xF0;
constexpr std::uint8_t kKnownFlags = ffInherited | ffChildPos | ffInline;

// --- reader --------------------------------------------------------------------------------------

class TBinaryReader {
public:
  // Keeps a view, not a copy: the input must outlive the reader. FPos moves forward through it and
  // is at most FData.size().
  explicit TBinaryReader(std::string_view data) : FData(data) {}

  TFormObject ReadRoot() {
    // Has to run before the signature test, because it moves FPos past the header and may shorten
    // FData.
    SkipResourceHeader();
    if (FData.substr(FPos, kSignature.size()) != kSignature) Fail("Invalid stream format");
    FPos += kSignature.size();
    TFormObject root = ReadObject(0);
    // The first test finds bytes left inside the form data, the second finds bytes after a
    // resource, which the shortened FData no longer shows.
    if (FPos < FData.size() || FData.size() < FInputSize) Fail("Bytes after the root object");
    return root;
  }

private:
  std::string_view FData;
  std::size_t FPos = 0;
  // Initialised from FData, so it must stay declared after it. It keeps the full input size once
  // FData has been cut.
  std::size_t FInputSize = FData.size(); // FData ends with the resource's data when it has a header
  TGatherLists<TFormProperty> FProperties;

  // Reports the current position. Code that has already consumed the offending byte steps FPos
  // back first or passes a saved offset.
  [[noreturn]] void Fail(std::string_view what) const { Fail(what, FPos); }
  [[noreturn]] static void Fail(std::string_view what, std::size_t offset) {
    throw EParserError(std::string(what) + " at offset " + std::to_string(offset));
  }

  // Compares with the bytes that remain instead of computing FPos + n, which could overflow for a
  // huge n. The subtraction cannot wrap, as FPos stays within the data.
  void Need(std::size_t n) const {
    if (n > FData.size() - FPos) Fail("Unexpected end of stream");
  }
  std::uint8_t Byte() {
    Need(1);
    return static_cast<std::uint8_t>(FData[FPos++]);
  }
  std::uint8_t PeekByte() const {
    Need(1);
    return static_cast<std::uint8_t>(FData[FPos]);
  }
  // Assembles the value byte by byte, so the host's byte order does not matter: 34 12 gives
  // 0x1234. The inner cast to uint8_t prevents sign extension of bytes from 0x80 up.
  template <class T> T Fixed() { // little-endian unsigned of sizeof(T) bytes
    Need(sizeof(T));
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
      v = static_cast<T>(v | static_cast<T>(static_cast<std::uint8_t>(FData[FPos + i])) << (8 * i));
    FPos += sizeof(T);
    return v;
  }
  // The result points into the input, so a length taken from the file costs no memory until a
  // caller copies the bytes, and by then Need has confirmed them.
  std::string_view Bytes(std::size_t n) {
    Need(n);
    std::string_view s = FData.substr(FPos, n);
    FPos += n;
    return s;
  }
  std::string_view ShortString() { return Bytes(Byte()); }

  // FF 0A 00, the class name ended by 0, two flag bytes, the 4-byte size of the data that follows.
  void SkipResourceHeader() {
    // Without the mark nothing is consumed and reading starts at offset 0. With a class name of n
    // characters the header takes n + 10 bytes: 16 for a name of six.
    if (FData.size() < 3 || static_cast<std::uint8_t>(FData[0]) != 0xFF || FData[1] != 0x0A || FData[2] != 0)
      return;
    FPos = 3;
    std::size_t end = FData.find('\0', FPos);
    if (end == std::string_view::npos) Fail("Invalid resource header");
    FPos = end + 1;
    // The flags are skipped without being checked, but both bytes must be present.
    Fixed<std::uint16_t>();
    std::uint32_t size = Fixed<std::uint32_t>();
    // Must precede the cut: a size beyond the input would otherwise go unnoticed, since substr
    // clamps it.
    Need(size);
    FData = FData.substr(0, FPos + size);
  }

  // A short string that must be a name; errors point at its length byte.
  std::string_view ReadName(bool allowDots, const char* what) {
    // Saved before ShortString moves FPos past the name.
    std::size_t at = FPos;
    std::string_view name = ShortString();
    if (!IsValidName(name, allowDots)) Fail(std::string("Invalid ") + what, at);
    return name;
  }

  // Reads one object and, by recursion, its children, in the fixed order prefix, class name, name,
  // properties, children. WriteObject emits the same order, so both must change together.
  TFormObject ReadObject(int depth) {
    // Bounds the recursion, so deeply nested input ends in an exception instead of exhausting the
    // stack.
    if (depth >= kMaxNestingDepth) Fail("Nesting too deep");
    TFormObject obj;
    if ((PeekByte() & 0xF0) == kPrefixMark) {
      // The mask removes the mark and drops flag bits the reader does not know.
      obj.Flags = Byte() & kKnownFlags;
      if (obj.Flags & ffChildPos) {
        // The position is a tagged integer of any width, so an Int64 is accepted as long as its
        // value fits 32 bits.
        std::int64_t pos = ReadInteger(Byte());
        if (pos < std::numeric_limits<std::int32_t>::min() || pos > std::numeric_limits<std::int32_t>::max())
          Fail("Child position out of range");
        obj.Position = static_cast<std::int32_t>(pos);
      }
    }
    obj.ClassName = ReadName(false, "class name");
    // A component may be unnamed, so a zero length is taken here and not passed to ReadName.
    if (PeekByte() == 0)
      ++FPos; // no name
    else
      obj.Name = ReadName(false, "component name");
    ReadProperties(obj.Properties, depth);
    // A child starts with a prefix or the length of its class name, so a 0 here can only be the
    // end mark.
    while (PeekByte() != 0)
      obj.Children.push_back(ReadObject(depth + 1));
    ++FPos;
    return obj;
  }

  // Name and value pairs up to the 0 that ends them; values one level deeper than their owner.
  void ReadProperties(std::vector<TFormProperty>& properties, int depth) {
    // Takes the gathering list for this depth. prop stays valid while ReadValue runs, because a
    // collection inside the value gathers at depth + 1, not into this list. Children are read
    // after this call has finished, so they do not disturb it either.
    std::vector<TFormProperty>& gathered = FProperties.Start(depth);
    while (PeekByte() != 0) {
      TFormProperty& prop = gathered.emplace_back();
      prop.Name = ReadName(true, "property name");
      prop.Value = ReadValue(depth + 1);
    }
    ++FPos;
    FProperties.Finish(gathered, properties);
  }

  static bool IsIntegerTag(std::uint8_t tag) {
    return tag == vaInt8 || tag == vaInt16 || tag == vaInt32 || tag == vaInt64;
  }

  // The caller has already consumed the tag, so on a wrong one FPos steps back to make the error
  // point at it.
  std::int64_t ReadInteger(std::uint8_t tag) {
    switch (tag) {
    // The signed casts restore negative numbers: FE as Int8 and FE FF as Int16 both give -2.
    case vaInt8: return static_cast<std::int8_t>(Byte());
    case vaInt16: return static_cast<std::int16_t>(Fixed<std::uint16_t>());
    case vaInt32: return static_cast<std::int32_t>(Fixed<std::uint32_t>());
    case vaInt64: return static_cast<std::int64_t>(Fixed<std::uint64_t>());
    default: --FPos; Fail("Integer expected");
    }
  }

  std::string_view LongBytes() { return Bytes(Fixed<std::uint32_t>()); }

  TFormValue ReadValue(int depth) {
    if (depth >= kMaxNestingDepth) Fail("Nesting too deep");
    std::uint8_t tag = Byte();
    switch (tag) {
    case vaNull: return TFormValue::MakeNull();
    case vaList: {
      std::vector<TFormValue> items;
      // The 0 is tested before ReadValue is called, so a null item cannot occur here; nested lists
      // count towards the depth limit.
      while (PeekByte() != 0)
        items.push_back(ReadValue(depth + 1));
      ++FPos;
      return TFormValue::MakeList(std::move(items));
    }
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: return TFormValue::MakeInteger(ReadInteger(tag));
    case vaExtended: {
      TFormExtended e;
      std::string_view b = Bytes(e.Bytes.size());
      std::memcpy(e.Bytes.data(), b.data(), e.Bytes.size());
      return TFormValue::MakeExtended(e);
    }
    case vaString: return TFormValue::MakeString(std::string(ShortString()));
    case vaLString: {
      TFormValue v = TFormValue::MakeString(std::string(LongBytes()));
      // MakeString picks String for up to 255 bytes. Setting the kind back keeps the tag, so a
      // short LString is written again as one.
      v.Kind = TFormValueKind::LString;
      return v;
    }
    case vaUTF8String: return TFormValue::MakeUTF8String(std::string(LongBytes()));
    case vaIdent: return TFormValue::MakeIdent(std::string(ReadName(true, "identifier")));
    case vaFalse: return TFormValue::MakeBoolean(false);
    case vaTrue: return TFormValue::MakeBoolean(true);
    case vaNil: return TFormValue::MakeNil();
    case vaBinary: return TFormValue::MakeBinary(std::string(LongBytes()));
    case vaSet: {
      std::vector<std::string> names;
      while (PeekByte() != 0) {
        std::size_t at = FPos;
        std::string_view name = ShortString();
        // An element may be a plain number instead of a name. The test would also pass for an
        // empty string, but a zero length has already ended the loop.
        bool digits = name.find_first_not_of("0123456789") == std::string_view::npos;
        if (!digits && !IsValidName(name, false)) Fail("Invalid set element", at);
        names.emplace_back(name);
      }
      ++FPos;
      return TFormValue::MakeSet(std::move(names));
    }
    case vaCollection: {
      std::vector<TFormCollectionItem> items;
      while (PeekByte() != 0) {
        TFormCollectionItem item;
        // The index is optional and recognised by its integer tag: 02 05 01 starts an item with
        // index 5, while a bare 01 starts one without an index.
        if (IsIntegerTag(PeekByte())) item.Index = ReadInteger(Byte());
        if (Byte() != vaList) {
          --FPos;
          Fail("Invalid collection item");
        }
        // Passes this value's own depth, already one more than the owner's, so the item's
        // properties get a list of their own.
        ReadProperties(item.Properties, depth);
        items.push_back(std::move(item));
      }
      ++FPos;
      return TFormValue::MakeCollection(std::move(items));
    }
    case vaSingle: return TFormValue::MakeSingle(std::bit_cast<float>(Fixed<std::uint32_t>()));
    case vaDouble: return TFormValue::MakeDouble(std::bit_cast<double>(Fixed<std::uint64_t>()));
    case vaDate: return TFormValue::MakeDate(std::bit_cast<double>(Fixed<std::uint64_t>()));
    case vaCurrency: return TFormValue::MakeCurrency(static_cast<std::int64_t>(Fixed<std::uint64_t>()));
    case vaWString: {
      std::uint32_t count = Fixed<std::uint32_t>();
      // Must precede the allocation: a count of FFFFFFFF in a tiny file would otherwise ask for
      // about 8 GB. Widening before the multiplication keeps 80000000 * 2 from wrapping to 0 where
      // size_t has 64 bits.
      Need(std::size_t{count} * 2);
      std::u16string units(count, u'\0');
      for (auto& u : units)
        u = static_cast<char16_t>(Fixed<std::uint16_t>());
      return TFormValue::MakeWString(std::move(units));
    }
    default: --FPos; Fail("Invalid property value");
    }
  }
};

// --- writer --------------------------------------------------------------------------------------

class TBinaryWriter {
public:
  // Good for one call per writer: output collects in FOut, which is moved away when no header is
  // wanted. The body is built first because the header needs its size.
  std::string Write(const TFormObject& root, bool withResourceHeader) {
    FOut.reserve(4096);
    FOut += kSignature;
    WriteObject(root);
    if (!withResourceHeader) return std::move(FOut);
    // The size field in the resource header has 32 bits.
    if (FOut.size() > std::numeric_limits<std::uint32_t>::max()) Fail("Form too large for a resource");
    std::string out;
    out.reserve(FOut.size() + root.ClassName.size() + 16);
    out += "\xFF\x0A";
    // Added separately, since appending a C string stops at its first zero byte.
    out += '\0';
    // Only a to z are raised, independent of locale: TForm1 becomes TFORM1. Other bytes pass
    // unchanged.
    for (char c : root.ClassName)
      out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    out += '\0';
    out += "\x30\x10";
    AppendFixed(out, static_cast<std::uint32_t>(FOut.size()));
    out += FOut;
    return out;
  }

private:
  std::string FOut;

  [[noreturn]] static void Fail(const std::string& what) { throw EParserError(what); }

  // Lowest byte first, the counterpart of the reader's Fixed: 0x1234 goes out as 34 12. Callers
  // cast signed values to unsigned before passing them.
  template <class T> static void AppendFixed(std::string& out, T v) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
      out += static_cast<char>(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  template <class T> void Fixed(T v) { AppendFixed(FOut, v); }
  void Byte(std::uint8_t b) { FOut += static_cast<char>(b); }

  // The length is written as a single byte, so the limit has to stay within 255. The message
  // quotes at most 32 bytes of the text.
  void ShortString(std::string_view s, const char* what) {
    if (s.size() > kMaxNameLength)
      Fail(std::string(what) + " too long for the binary format: " + std::string(s.substr(0, 32)) + "...");
    Byte(static_cast<std::uint8_t>(s.size()));
    FOut += s;
  }
  void LongBytes(std::uint8_t tag, std::string_view s) {
    if (s.size() > std::numeric_limits<std::uint32_t>::max()) Fail("Value too large for the binary format");
    Byte(tag);
    Fixed(static_cast<std::uint32_t>(s.size()));
    FOut += s;
  }
  // An empty name would write a lone 0, which the reader takes for an end mark. A component name
  // may be empty and therefore goes straight to ShortString.
  void Name(std::string_view s, const char* what) {
    if (s.empty()) Fail(std::string("Empty ") + what);
    ShortString(s, what);
  }

  // Picks the narrowest tag that fits: 127 becomes 02 7F and 128 becomes 03 80 00. The width found
  // in an input file is not kept, so a 5 read as Int32 is written as Int8.
  void Integer(std::int64_t v) {
    if (v >= std::numeric_limits<std::int8_t>::min() && v <= std::numeric_limits<std::int8_t>::max()) {
      Byte(vaInt8);
      Byte(static_cast<std::uint8_t>(v));
    } else if (v >= std::numeric_limits<std::int16_t>::min() &&
               v <= std::numeric_limits<std::int16_t>::max()) {
      Byte(vaInt16);
      Fixed(static_cast<std::uint16_t>(v));
    } else if (v >= std::numeric_limits<std::int32_t>::min() &&
               v <= std::numeric_limits<std::int32_t>::max()) {
      Byte(vaInt32);
      Fixed(static_cast<std::uint32_t>(v));
    } else {
      Byte(vaInt64);
      Fixed(static_cast<std::uint64_t>(v));
    }
  }

  void WriteObject(const TFormObject& o) {
    std::uint8_t flags = o.Flags & kKnownFlags;
    // A class name of 240 bytes or more starts with a byte that reads as a prefix: write one first.
    if (flags || o.ClassName.size() >= kPrefixMark) Byte(kPrefixMark | flags);
    // Without the flag the reader expects the class name next, so Position is left out then.
    if (flags & ffChildPos) Integer(o.Position);
    Name(o.ClassName, "class name");
    ShortString(o.Name, "component name");
    for (const auto& p : o.Properties)
      Property(p);
    // Ends the properties; the 0 after the children ends the object. Both are written even when
    // there are none.
    Byte(0);
    for (const auto& c : o.Children)
      WriteObject(c);
    Byte(0);
  }

  void Property(const TFormProperty& p) {
    Name(p.Name, "property name");
    Value(p.Value);
  }

  // Dispatches on Kind and then fetches the matching payload; if the two disagree, the accessor or
  // std::get throws.
  void Value(const TFormValue& v) {
    switch (v.Kind) {
    case TFormValueKind::Null: Byte(vaNull); break;
    case TFormValueKind::Nil: Byte(vaNil); break;
    case TFormValueKind::False: Byte(vaFalse); break;
    case TFormValueKind::True: Byte(vaTrue); break;
    case TFormValueKind::Integer: Integer(v.AsInteger()); break;
    case TFormValueKind::Extended:
      Byte(vaExtended);
      FOut.append(reinterpret_cast<const char*>(v.AsExtended().Bytes.data()), v.AsExtended().Bytes.size());
      break;
    case TFormValueKind::Double:
      Byte(vaDouble);
      // Writes the bit pattern, so NaN payloads and negative zero survive.
      Fixed(std::bit_cast<std::uint64_t>(std::get<double>(v.Payload)));
      break;
    case TFormValueKind::Date:
      Byte(vaDate);
      Fixed(std::bit_cast<std::uint64_t>(std::get<double>(v.Payload)));
      break;
    case TFormValueKind::Single:
      Byte(vaSingle);
      Fixed(std::bit_cast<std::uint32_t>(std::get<float>(v.Payload)));
      break;
    case TFormValueKind::Currency:
      Byte(vaCurrency);
      Fixed(static_cast<std::uint64_t>(std::get<std::int64_t>(v.Payload)));
      break;
    case TFormValueKind::String:
      // Kind can be set apart from the payload, so the length is tested again: 256 bytes marked
      // String go out as LString.
      if (v.AsBytes().size() <= 255) {
        Byte(vaString);
        ShortString(v.AsBytes(), "string");
      } else {
        LongBytes(vaLString, v.AsBytes());
      }
      break;
    case TFormValueKind::LString: LongBytes(vaLString, v.AsBytes()); break;
    case TFormValueKind::UTF8String: LongBytes(vaUTF8String, v.AsBytes()); break;
    case TFormValueKind::Binary: LongBytes(vaBinary, v.AsBytes()); break;
    case TFormValueKind::WString: {
      const auto& units = v.AsWide();
      if (units.size() > std::numeric_limits<std::uint32_t>::max())
        Fail("Value too large for the binary format");
      Byte(vaWString);
      // The count is in 16-bit units, not bytes or characters: a surrogate pair counts as two.
      Fixed(static_cast<std::uint32_t>(units.size()));
      for (char16_t u : units)
        Fixed(static_cast<std::uint16_t>(u));
      break;
    }
    case TFormValueKind::Ident:
      Byte(vaIdent);
      Name(v.AsBytes(), "identifier");
      break;
    case TFormValueKind::Set:
      Byte(vaSet);
      for (const auto& n : v.AsSet())
        Name(n, "set element");
      Byte(0);
      break;
    case TFormValueKind::List:
      Byte(vaList);
      for (const auto& item : v.AsList()) {
        // The null tag is 0, so the reader would end the list here and misread the items that
        // follow. As a property value null is fine, because there a value is read without testing
        // for an end mark.
        if (item.Kind == TFormValueKind::Null) Fail("Null cannot be a list item in the binary format");
        Value(item);
      }
      Byte(0);
      break;
    case TFormValueKind::Collection:
      Byte(vaCollection);
      for (const auto& item : v.AsCollection()) {
        // No index is made up for an item without one; the reader tells the two cases apart by the
        // tag.
        if (item.Index) Integer(*item.Index);
        Byte(vaList);
        for (const auto& p : item.Properties)
          Property(p);
        // Ends the item's properties; the next 0 ends the collection.
        Byte(0);
      }
      Byte(0);
      break;
    }
  }
};

} // namespace

TFormObject ReadFormBinary(std::string_view data) {
  // The reader lives for this one expression, while the view is valid. The returned tree owns
  // copies of its names and strings.
  return TBinaryReader(data).ReadRoot();
}

std::string WriteFormBinary(const TFormObject& root, bool withResourceHeader) {
  // A fresh writer for each call, as Write may leave FOut moved from.
  return TBinaryWriter().Write(root, withResourceHeader);
}

} // namespace officecomp
