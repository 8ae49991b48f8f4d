// The binary format: each value kind's bytes and text form, objects with prefix flags, the resource
// header, format detection, the stream conversions and malformed input.
#include "officecomp/framework/FormFile.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

namespace officecomp {
namespace {

// Two uppercase digits per byte, high half first, so binary results can be compared and printed as
// text. The byte 9A becomes "9A".
std::string Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (char c : bytes) {
    // Where char is signed, a byte of 80 or more would be negative and its shifted value would
    // index before the table.
    auto b = static_cast<unsigned char>(c);
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

// The inverse of Hex, used to feed malformed input to the reader. Empty text gives empty data, and
// a pair that does not start with a hex digit makes stoi throw.
std::string Unhex(std::string_view hex) {
  std::string s;
  // Testing i + 1 instead of i keeps each step on a full pair; a last single digit is ignored.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    s += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return s;
}

// The form "object TF" with one property P of the given value.
TFormObject FormWith(TFormValue value) {
  TFormObject o;
  o.ClassName = "TF";
  o.Properties.push_back({"P", std::move(value), 0});
  return o;
}

// Names are stored as a length byte and their characters, so 02 5446 is "TF" and 0150 is "P".
// Together that is 4 + 3 + 1 + 2 = 10 bytes, which puts the property's value at offset 10; the
// checks further down count from there.
const std::string kHead = Hex("TPF0") + "025446"
                                        "00"
                                        "0150"; // class TF, no name, property P
const std::string kTail = "0000";               // end of properties, end of children

// One value with both of its written forms. Name becomes part of the test's name, so it must be
// unique and limited to letters and digits.
struct TValueCase {
  const char* Name;
  TFormValue Value;
  std::string Text;   // as written after "P = "
  std::string Binary; // tag and payload, hex
};

class ValueForms : public testing::TestWithParam<TValueCase> {};

// Writes the value to bytes, reads those bytes back into an equal form, and writes the same form
// as text. Fixed bytes on one side catch an error that writer and reader share, which a round trip
// alone would miss.
TEST_P(ValueForms, BinaryAndTextForms) {
  const auto& c = GetParam();
  TFormObject form = FormWith(c.Value);
  std::string binary = WriteFormBinary(form);
  EXPECT_EQ(Hex(binary), kHead + c.Binary + kTail);
  EXPECT_EQ(ReadFormBinary(binary), form);
  EXPECT_EQ(WriteFormText(form, {"\n"}), "object TF\n  P = " + c.Text + "\nend\n");
}

// Takes numeric code units, so a character such as E9 does not depend on the encoding of the
// source file.
std::u16string Units(std::initializer_list<char16_t> u) {
  return std::u16string(u);
}

// Forces the kind with the four-byte length onto a short text, which shows that the writer follows
// the kind and not only the length.
TFormValue LString(std::string s) {
  TFormValue v = TFormValue::MakeString(std::move(s));
  v.Kind = TFormValueKind::LString;
  return v;
}

// The first item has a property and no index, the second an index and no property, so both
// optional parts are seen present and absent. In the bytes the index is written as a tagged
// integer, 0205, before the item's 01.
TFormValue Collection() {
  TFormCollectionItem first, second;
  first.Properties.push_back({"A", TFormValue::MakeInteger(1), 0});
  second.Index = 5;
  return TFormValue::MakeCollection({first, second});
}

// Integers take the narrowest tag that holds them: -128 fits one byte, 200 needs two because a
// signed byte ends at 127, and 2147483648 is one past the 32-bit range. Payloads are
// little-endian, so 200 is C800. Currency is an integer scaled by 10000, which turns 12345 into
// 1.2345. The WString length counts 16-bit units (3 for six bytes), while the UTF8String length
// counts bytes (2 for one character).
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValueForms,
    testing::Values(
        TValueCase{"Int8", TFormValue::MakeInteger(-128), "-128", "0280"},
        TValueCase{"Int16", TFormValue::MakeInteger(200), "200", "03C800"},
        TValueCase{"Int32", TFormValue::MakeInteger(-32769), "-32769", "04FF7FFFFF"},
        TValueCase{"Int64", TFormValue::MakeInteger(2147483648LL), "2147483648", "130000008000000000"},
        TValueCase{"Extended", TFormValue::MakeExtended(1.0L), "1.000000000000000000",
                   "050000000000000080FF3F"},
        TValueCase{"Double", TFormValue::MakeDouble(0.1), "0.1", "159A9999999999B93F"},
        TValueCase{"DoubleTiny", TFormValue::MakeDouble(1e-5), "1E-5", "15F168E388B5F8E43E"},
        TValueCase{"Single", TFormValue::MakeSingle(0.5f), "0.5s", "0F0000003F"},
        TValueCase{"Currency", TFormValue::MakeCurrency(12345), "1.2345c", "103930000000000000"},
        TValueCase{"Date", TFormValue::MakeDate(40603.5), "40603.5d", "110000000070D3E340"},
        TValueCase{"String", TFormValue::MakeString("a'b\r"), "'a''b'#13",
                   "0604612762"
                   "0D"},
        TValueCase{"LString", LString("xy"), "'xy'", "0C020000007879"},
        TValueCase{"WString", TFormValue::MakeWString(Units({u'a', 0xE9, u'\''})), "'a'#233#39",
                   "120300000061"
                   "00E9002700"},
        TValueCase{"UTF8String", TFormValue::MakeUTF8String("\xC3\xA9"), "#233", "1402000000C3A9"},
        TValueCase{"Ident", TFormValue::MakeIdent("DM.ds1"), "DM.ds1", "0706444D2E647331"},
        TValueCase{"False", TFormValue::MakeBoolean(false), "False", "08"},
        TValueCase{"True", TFormValue::MakeBoolean(true), "True", "09"},
        TValueCase{"Nil", TFormValue::MakeNil(), "nil", "0D"},
        TValueCase{"Null", TFormValue::MakeNull(), "Null", "00"},
        TValueCase{"Binary", TFormValue::MakeBinary("\x01\xAB"), "{01AB}", "0A0200000001AB"},
        TValueCase{"Set", TFormValue::MakeSet({"a", "bc"}), "[a, bc]",
                   "0B"
                   "0161"
                   "026263"
                   "00"},
        TValueCase{"List", TFormValue::MakeList({TFormValue::MakeInteger(1), TFormValue::MakeIdent("x")}),
                   "(\n    1\n    x)",
                   "01"
                   "0201"
                   "070178"
                   "00"},
        TValueCase{"Collection", Collection(), "<\n    item\n      A = 1\n    end\n    item [5]\n    end>",
                   "0E"
                   "01"
                   "0141"
                   "0201"
                   "00"
                   "0205"
                   "01"
                   "00"
                   "00"}),
    [](const testing::TestParamInfo<TValueCase>& row) { return row.param.Name; });

// A one-byte length ends at 255, so 256 characters need tag 0C with a four-byte length, 00010000
// in little-endian order. The kind changes on the way: written as String, the value reads back as
// LString.
TEST(BinaryForm, LongStringsTakeTheLongTag) {
  TFormObject form = FormWith(TFormValue::MakeString(std::string(256, 'a')));
  std::string binary = WriteFormBinary(form);
  EXPECT_EQ(Hex(binary.substr(10, 5)), "0C00010000");
  EXPECT_EQ(ReadFormBinary(binary).Properties[0].Value.Kind, TFormValueKind::LString);
}

// The prefix byte is F0 plus the flags: F1 for inherited, F6 for inline (4) with a child position
// (2). The position follows as a tagged integer, 300 being 012C and so 032C01. At the end, 0000
// closes the child's properties and children, and the last 00 closes the root's children.
TEST(BinaryForm, ObjectPrefixAndChildren) {
  TFormObject root;
  root.Flags = ffInherited;
  root.ClassName = "TForm1";
  root.Name = "Form1";
  TFormObject child;
  child.Flags = ffInline | ffChildPos;
  child.Position = 300;
  child.ClassName = "TFrame";
  child.Name = "F";
  root.Children.push_back(child);
  std::string binary = WriteFormBinary(root);
  EXPECT_EQ(Hex(binary), Hex("TPF0") +
                             "F1"
                             "06" +
                             Hex("TForm1") + "05" + Hex("Form1") + "00" +
                             "F6"
                             "032C01"
                             "06" +
                             Hex("TFrame") + "01" + Hex("F") +
                             "0000"
                             "00");
  EXPECT_EQ(ReadFormBinary(binary), root);
  EXPECT_EQ(WriteFormText(root, {"\n"}), "inherited Form1: TForm1\n  inline F: TFrame [300]\n  end\nend\n");
}

TEST(BinaryForm, ResourceHeader) {
  TFormObject form = FormWith(TFormValue::MakeInteger(1));
  form.ClassName = "TForm1";
  std::string plain = WriteFormBinary(form);
  std::string wrapped = WriteFormBinary(form, true);
  // The header carries the class name in upper case, ended by a zero byte, and then the size of
  // what follows: 4 signature + 7 class + 1 empty name + 2 property name + 2 value + 2 ends = 18,
  // or 12 in hex. The header itself takes 3 + 6 + 1 + 2 + 4 = 16 bytes, which is why the plain
  // form starts at 16.
  EXPECT_EQ(Hex(wrapped.substr(0, 16)), "FF0A00" + Hex("TFORM1") +
                                            "00"
                                            "3010"
                                            "12000000");
  EXPECT_EQ(wrapped.substr(16), plain);
  EXPECT_EQ(DetectFormFileFormat(wrapped), TFormFileFormat::Binary);
  EXPECT_EQ(ReadFormBinary(wrapped), form);
  EXPECT_EQ(ObjectBinaryToText(wrapped), ObjectBinaryToText(plain));
}

// Text is the fallback for whatever lacks a complete binary start, even empty input and a cut-off
// resource header. Detection alone therefore does not prove that the input is a form.
TEST(BinaryForm, DetectsFormats) {
  EXPECT_EQ(DetectFormFileFormat("TPF0"), TFormFileFormat::Binary);
  EXPECT_EQ(DetectFormFileFormat("object F: TF"), TFormFileFormat::Text);
  EXPECT_EQ(DetectFormFileFormat(""), TFormFileFormat::Text);
  EXPECT_EQ(DetectFormFileFormat("\xFF\x0A"), TFormFileFormat::Text);
}

TEST(BinaryForm, ReadFormFileTakesEitherFormat) {
  const std::string text = "object F: TF\n  A = 1\nend\n";
  EXPECT_EQ(ReadFormFile(text), ReadFormText(text));
  EXPECT_EQ(ReadFormFile(ObjectTextToBinary(text)), ReadFormText(text));
  EXPECT_EQ(ReadFormFile(WriteFormBinary(ReadFormText(text), true)), ReadFormText(text));
  // Inputs too short for either format share one message instead of a parser error from whichever
  // format was detected. ADD_FAILURE does not leave the loop, so the remaining inputs are still
  // tried.
  for (std::string shortInput : {"", "o", "TPF", "\xFF\x0A"}) {
    try {
      ReadFormFile(shortInput);
      ADD_FAILURE() << "no error for " << Hex(shortInput);
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message(), "Input is neither a text nor a binary form file");
    }
  }
}

// The length 240 is F0, the same byte as a prefix without flags. The writer puts an empty prefix
// in front, so the reader takes the first F0 as prefix and the second as length.
TEST(BinaryForm, LongClassNameGetsAPrefix) {
  TFormObject form;
  form.ClassName = std::string(240, 'T');
  std::string binary = WriteFormBinary(form);
  EXPECT_EQ(Hex(binary.substr(4, 2)), "F0F0");
  EXPECT_EQ(ReadFormBinary(binary), form);
}

// The zero byte is both the Null tag and the end of a list, and an empty element's length is also
// the end of a set. Identifiers have a single length byte and, unlike strings, no longer form.
// Throwing avoids a file that would read back as something else.
TEST(BinaryForm, WriterRefusesWhatTheFormatCannotHold) {
  auto refuses = [](TFormObject form) { EXPECT_THROW(WriteFormBinary(form), EParserError); };
  refuses(TFormObject{});                                            // no class name
  refuses(FormWith(TFormValue::MakeIdent(std::string(256, 'a'))));   // identifier > 255
  refuses(FormWith(TFormValue::MakeList({TFormValue::MakeNull()}))); // Null would end the list
  refuses(FormWith(TFormValue::MakeSet({""})));                      // empty element ends the set
}

// Eight little-endian mantissa bytes with an explicit leading bit, then two bytes of sign and
// exponent. For -2.5 = -1.25 * 2 the mantissa starts with A0, and the exponent 16383 + 1 = 4000
// with the sign bit gives C000, stored as 00C0. The max and denorm_min rows hold only where long
// double is the 80-bit type.
TEST(BinaryForm, ExtendedBytes) {
  struct TCase {
    long double Value;
    const char* Hex;
  };
  const TCase cases[] = {
      {0.0L, "00000000000000000000"},
      {-0.0L, "00000000000000000080"},
      {1.0L, "0000000000000080FF3F"},
      {-2.5L, "00000000000000A000C0"},
      {std::numeric_limits<long double>::infinity(), "0000000000000080FF7F"},
      {std::numeric_limits<long double>::max(), "FFFFFFFFFFFFFFFFFE7F"},
      {std::numeric_limits<long double>::denorm_min(), "01000000000000000000"},
  };
  for (const auto& c : cases) {
    TFormExtended e = TFormExtended::FromLongDouble(c.Value);
    EXPECT_EQ(Hex(std::string_view(reinterpret_cast<const char*>(e.Bytes.data()), 10)), c.Hex);
    EXPECT_EQ(e.ToLongDouble(), c.Value);
    // Comparing values cannot tell -0.0 from 0.0, so the sign is checked separately.
    EXPECT_EQ(std::signbit(e.ToLongDouble()), std::signbit(c.Value));
  }
  // NaN is unequal to itself and would fail the loop's comparison, so it stays out of the table.
  EXPECT_TRUE(std::isnan(TFormExtended::FromLongDouble(std::nanl("")).ToLongDouble()));
}

TEST(BinaryForm, NonFiniteFloatsConvertStably) {
  // The first text only provides input. Stability is checked between the second and third texts,
  // and comparing text also works for NaN, where comparing values would not.
  for (long double v :
       {std::numeric_limits<long double>::infinity(), -std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN()}) {
    std::string text = WriteFormText(FormWith(TFormValue::MakeExtended(v)), {"\n"});
    std::string again = ObjectBinaryToText(ObjectTextToBinary(text), {"\n"});
    EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(again), {"\n"}), again) << text;
  }
  // The suffix s that marks a Single is also kept on a value that is not finite.
  EXPECT_EQ(WriteFormText(FormWith(TFormValue::MakeSingle(-std::numeric_limits<float>::infinity())), {"\n"}),
            "object TF\n  P = -INFs\nend\n");
}

TEST(BinaryForm, StreamConversions) {
  std::istringstream text("object F: TF\n  A = 1\nend\n");
  std::ostringstream binary;
  ObjectTextToBinary(text, binary);
  std::istringstream binaryIn(binary.str());
  std::ostringstream textOut;
  ObjectBinaryToText(binaryIn, textOut, {"\n"});
  EXPECT_EQ(textOut.str(), "object F: TF\n  A = 1\nend\n");

  // The closing "end" is missing. The error has to come before anything is written, so a failed
  // conversion leaves the output stream empty.
  std::istringstream bad("object F: TF\n");
  std::ostringstream untouched;
  EXPECT_THROW(ObjectTextToBinary(bad, untouched), EParserError);
  EXPECT_TRUE(untouched.str().empty());
}

// Malformed bytes as hex digits, and the whole message expected for them, including the offset.
struct TBinaryErrorCase {
  const char* Name;
  std::string Hex;
  std::string Message;
};

class BinaryErrors : public testing::TestWithParam<TBinaryErrorCase> {};

TEST_P(BinaryErrors, AreReported) {
  const auto& c = GetParam();
  try {
    ReadFormBinary(Unhex(c.Hex));
    // Reached only when the reader accepts the input. It records a failure without throwing, so
    // the handler below does not see it.
    ADD_FAILURE() << "no error for " << c.Name;
  } catch (const EParserError& e) {
    EXPECT_EQ(e.Message(), c.Message);
  }
}

// The same ten bytes as kHead, then one list tag per level and no terminators. The nesting limit
// has to stop the reader before it runs out of input.
std::string DeepLists(int depth) {
  std::string s = Hex("TPF0") + "025446"
                                "00"
                                "0150";
  for (int i = 0; i < depth; ++i)
    s += "01";
  return s;
}

// Four bytes, so the root's class name or prefix starts at offset 4 in the cases without a
// resource header.
const std::string kTPF0 = Hex("TPF0");

// Offsets count from the start of the whole input, resource header included. HugeLString stops at
// 15 = 10 + 1 tag + 4 length bytes: the claimed length is refused where its data begins. TooDeep
// stops at 265 = 10 + 255 list tags, well before the 300 supplied. ByteAfterResource stops at 22 =
// 12 header bytes + a form of 10, so data beyond the declared size is refused too.
INSTANTIATE_TEST_SUITE_P(
    Malformed, BinaryErrors,
    testing::Values(TBinaryErrorCase{"Empty", "", "Invalid stream format at offset 0"},
                    TBinaryErrorCase{"NoSignature", Hex("TPF1") + "0254460000",
                                     "Invalid stream format at offset 0"},
                    TBinaryErrorCase{"Truncated", kTPF0 + "025446", "Unexpected end of stream at offset 7"},
                    TBinaryErrorCase{"NoEnd", kTPF0 + "02544600", "Unexpected end of stream at offset 8"},
                    TBinaryErrorCase{"BadClassName", kTPF0 + "0231460000", "Invalid class name at offset 4"},
                    TBinaryErrorCase{"BadPropertyName",
                                     kTPF0 + "02544600"
                                             "022050"
                                             "0201"
                                             "0000",
                                     "Invalid property name at offset 8"},
                    TBinaryErrorCase{"BadTag",
                                     kTPF0 + "02544600"
                                             "0150"
                                             "16"
                                             "0000",
                                     "Invalid property value at offset 10"},
                    TBinaryErrorCase{"HugeLString",
                                     kTPF0 + "02544600"
                                             "0150"
                                             "0CFFFFFFFF"
                                             "41",
                                     "Unexpected end of stream at offset 15"},
                    TBinaryErrorCase{"HugeWString",
                                     kTPF0 + "02544600"
                                             "0150"
                                             "12FFFFFF7F"
                                             "4100",
                                     "Unexpected end of stream at offset 15"},
                    TBinaryErrorCase{"EmptyIdent",
                                     kTPF0 + "02544600"
                                             "0150"
                                             "0700"
                                             "0000",
                                     "Invalid identifier at offset 11"},
                    TBinaryErrorCase{"IdentWithBlank",
                                     kTPF0 + "02544600"
                                             "0150"
                                             "07026120"
                                             "0000",
                                     "Invalid identifier at offset 11"},
                    TBinaryErrorCase{"ItemWithoutList",
                                     kTPF0 + "02544600"
                                             "0150"
                                             "0E"
                                             "0201"
                                             "09",
                                     "Invalid collection item at offset 13"},
                    TBinaryErrorCase{"PositionNotInteger",
                                     kTPF0 + "F2"
                                             "09"
                                             "025446000000",
                                     "Integer expected at offset 5"},
                    TBinaryErrorCase{"ResourceTooShort",
                                     "FF0A00" + Hex("TF") +
                                         "00"
                                         "3010"
                                         "FF000000" +
                                         kTPF0,
                                     "Unexpected end of stream at offset 12"},
                    TBinaryErrorCase{"TooDeep", DeepLists(300), "Nesting too deep at offset 265"},
                    TBinaryErrorCase{"ByteAfterRoot", kTPF0 + "025446000000" + "00",
                                     "Bytes after the root object at offset 10"},
                    TBinaryErrorCase{"SecondRoot", kTPF0 + "025446000000" + "025446000000",
                                     "Bytes after the root object at offset 10"},
                    TBinaryErrorCase{"ByteAfterResource",
                                     "FF0A00" + Hex("TF") +
                                         "00"
                                         "3010"
                                         "0A000000" +
                                         kTPF0 + "025446000000" + "1A",
                                     "Bytes after the root object at offset 22"}),
    [](const testing::TestParamInfo<TBinaryErrorCase>& row) { return row.param.Name; });

} // namespace
} // namespace officecomp
