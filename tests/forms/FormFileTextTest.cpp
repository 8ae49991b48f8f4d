// The text format: every construct read and written back in the designer's layout, the value kinds
// the parser picks, and the errors (each naming its line).
#include "officecomp/framework/FormFile.h"

#include <charconv>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace officecomp {
namespace {

// Runs form text through the reader and the writer and checks what comes out, mostly as tables of
// small cases. One table compares rewritten text, others check the value kinds the parser picks,
// the notation and round trip of floats, and the full message of each parse error. Most cases are
// a single property wrapped into a small object, so their lines count from that wrapper. A
// recurring check is stability: text once written must read and write back unchanged.
std::string Rewrite(std::string_view text) {
  return WriteFormText(ReadFormText(text), {"\n"});
}

// Wraps property lines in an object so that a table row shows only what it is about.
std::string Form(std::string_view body) {
  return "object F: TF\n" + std::string(body) + "end\n";
}

// Name becomes part of the test's name, so it must be unique in the table and made of letters and
// digits only.
struct TRewriteCase {
  const char* Name;
  std::string Input;
  std::string Expected; // empty: the input itself
};

class TextRewrite : public testing::TestWithParam<TRewriteCase> {};

TEST_P(TextRewrite, WritesDesignerLayout) {
  const auto& c = GetParam();
  // Because an empty Expected stands for the input, a row cannot ask for an empty result.
  const std::string& expected = c.Expected.empty() ? c.Input : c.Expected;
  EXPECT_EQ(Rewrite(c.Input), expected);
  EXPECT_EQ(Rewrite(expected), expected); // what it writes, it reads back unchanged
}

const std::string kLong64(64, 'x');
// The change from a to b marks where the split must fall: 64 characters go on the first line and
// the six b's on the next.
const std::string kLong70 = std::string(64, 'a') + "bbbbbb";

INSTANTIATE_TEST_SUITE_P(
    Constructs, TextRewrite,
    testing::Values(
        TRewriteCase{"Object", "object Form1: TForm1\nend\n", ""},
        TRewriteCase{"EmptyName", "object TPage\nend\n", ""},
        TRewriteCase{"InheritedInlinePositions",
                     "inherited A: TA [2]\n  inline B: TB [0]\n  end\n  object TC [-1]\n  end\nend\n", ""},
        TRewriteCase{"LooseLayout",
                     "\xEF\xBB\xBFOBJECT a :TA\r\n\tLeft=1  \r\n\t\tTop =  2\r\n  END  \r\n\r\n",
                     "object a: TA\n  Left = 1\n  Top = 2\nend\n"},
        TRewriteCase{"KeywordsAsPropertyNames", Form("  Object = 1\n  End = 2\n  Inline = True\n"), ""},
        TRewriteCase{"DottedNamesAndIdents",
                     Form("  Font.Style = []\n  DataSource = DM.ds1\n  Align = alTop\n"), ""},
        TRewriteCase{"Literals", Form("  A = true\n  B = FALSE\n  C = NIL\n  D = null\n"),
                     Form("  A = True\n  B = False\n  C = nil\n  D = Null\n")},
        TRewriteCase{"Integers",
                     Form("  A = 0\n  B = -1\n  C = 2147483648\n  D = -9223372036854775808\n  E = $FF\n"),
                     Form("  A = 0\n  B = -1\n  C = 2147483648\n  D = -9223372036854775808\n  E = 255\n")},
        TRewriteCase{
            "DesignerFloats",
            Form("  A = 0.800000000000000000\n  B = 155.675598144531300000\n  C = -0.000012345678901235\n"),
            ""},
        TRewriteCase{"OtherFloats",
                     Form("  A = 0.925837488422985\n  B = 1E-5\n  C = 1.5e3\n  D = 0.0001\n  E = 1E15\n"),
                     Form("  A = 0.925837488422985\n  B = 1E-5\n  C = 1500.0\n  D = 0.0001\n  E = 1E15\n")},
        TRewriteCase{
            "PointAtAnEnd",
            Form("  A = 2.\n  B = .5\n  C = -.25\n  D = 2.e1\n  E = 3.s\n  F = .5c\n  G = (\n    1.)\n"),
            Form("  A = 2.0\n  B = 0.5\n  C = -0.25\n  D = 20.0\n  E = 3s\n  F = 0.5c\n  G = (\n    1.0)\n")},
        TRewriteCase{"NonFinite", Form("  A = +INF\n  B = -INF\n  C = +NAN\n  D = -INFs\n  E = +NANd\n"), ""},
        TRewriteCase{"NonFiniteAfterAStringInAList",
                     Form("  A = (\n    'x'\n    +INF\n    'y' +\n    'z'\n    +NANs)\n"),
                     Form("  A = (\n    'x'\n    +INF\n    'yz'\n    +NANs)\n")},
        TRewriteCase{"InfAndNanWordsStayIdents", Form("  A = INF\n  B = NAN\n  C = INFs\n"), ""},
        TRewriteCase{
            "BeyondDoubleRange", Form("  A = 1E999\n  B = 1E-400\n  C = 0.1E-400\n"),
            Form(
                "  A = 1.000000000000000E999\n  B = 1.000000000000000E-400\n  C = 1.000000000000000E-401\n")},
        TRewriteCase{"FloatSuffixes",
                     Form("  A = 0s\n  B = 0.1s\n  C = 40603d\n  D = 39272.0006944444d\n  E = 10000c\n"
                          "  F = 1.23456c\n  G = -0.5C\n  H = -922337203685477.5808c\n"),
                     Form("  A = 0s\n  B = 0.1s\n  C = 40603d\n  D = 39272.0006944444d\n  E = 10000c\n"
                          "  F = 1.2346c\n  G = -0.5c\n  H = -922337203685477.5808c\n")},
        TRewriteCase{"Strings8Bit",
                     Form("  A = 'A'#13#10'B'\n  B = 'It''s'\n  C = ''\n  D = '\xC3\xA9t\xE9'\n"), ""},
        TRewriteCase{"StringsWide",
                     Form("  A = 'It'#39's'\n  B = '1'#21378'AOI'\n  C = #233\n  D = #$41#127\n"),
                     Form("  A = 'It'#39's'\n  B = '1'#21378'AOI'\n  C = #233\n  D = 'A'#127\n")},
        TRewriteCase{"Continuation", Form("  A = 'ab' +\n    'c'#9 + #10\n"), Form("  A = 'abc'#9#10\n")},
        TRewriteCase{"StringOf64StaysOnLine", Form("  A = '" + kLong64 + "'\n"), ""},
        TRewriteCase{"LongStringSplitsAt64", Form("  A = '" + kLong70 + "'\n"),
                     Form("  A = \n    '" + std::string(64, 'a') + "' +\n    'bbbbbb'\n")},
        TRewriteCase{"Sets", Form("  A = [a,b ,  c]\n  B = [ ]\n  C = [0, 7]\n"),
                     Form("  A = [a, b, c]\n  B = []\n  C = [0, 7]\n")},
        TRewriteCase{"Lists",
                     Form("  A = (\n    1\n    'x'\n    1.5\n    Button1\n  )\n  B = ()\n  C = ((1) [a])\n"),
                     Form("  A = (\n    1\n    'x'\n    1.5\n    Button1)\n  B = ()\n  C = (\n    (\n      "
                          "1)\n    [a])\n")},
        TRewriteCase{"LongStringInList", Form("  A = (\n    '" + kLong70 + "')\n"),
                     Form("  A = (\n    \n      '" + std::string(64, 'a') + "' +\n      'bbbbbb')\n")},
        TRewriteCase{"Binary", Form("  A = {00}\n  B = {}\n  C = {0a 0B\n  0c}\n"),
                     Form("  A = {00}\n  B = {}\n  C = {0A0B0C}\n")},
        TRewriteCase{"BinaryOver16Bytes", Form("  A = {" + std::string(34, '1') + "}\n"),
                     Form("  A = {\n    " + std::string(34, '1') + "}\n")},
        TRewriteCase{"BinaryLines", Form("  A = {" + std::string(66, 'F') + "}\n"),
                     Form("  A = {\n    " + std::string(64, 'F') + "\n    FF}\n")},
        TRewriteCase{
            "Collections",
            Form(
                "  A = <>\n  B = <\n    item\n      X = 1\n      Y = <\n        item\n        end>\n    end\n"
                "    item [3]\n      Z = 'z'\n    end>\n"),
            ""},
        TRewriteCase{"NonAsciiNamesGetBom", "object F\xC3\xBC: TF\nend\n",
                     "\xEF\xBB\xBFobject F\xC3\xBC: TF\nend\n"}),
    [](const testing::TestParamInfo<TRewriteCase>& row) { return row.param.Name; });

// The spelling decides the kind, not just the value. 18 decimals make an Extended where 1.0 is a
// Double. A doubled apostrophe keeps a String, but the same character as #39 makes a WString, as
// does #32, while the control code #13 does not. 256 characters are one more than a length byte
// can count, hence LString.
TEST(TextRead, PicksValueKinds) {
  struct TKindCase {
    std::string Text;
    TFormValueKind Kind;
  };
  const TKindCase cases[] = {
      {"1", TFormValueKind::Integer},     {"1.000000000000000000", TFormValueKind::Extended},
      {"1.0", TFormValueKind::Double},    {"1E5", TFormValueKind::Double},
      {"1s", TFormValueKind::Single},     {"1d", TFormValueKind::Date},
      {"1c", TFormValueKind::Currency},   {"'a'#13", TFormValueKind::String},
      {"'a'''", TFormValueKind::String},  {"'a'#39", TFormValueKind::WString},
      {"#32", TFormValueKind::WString},   {"'" + std::string(256, 'a') + "'", TFormValueKind::LString},
      {"alTop", TFormValueKind::Ident},   {"{}", TFormValueKind::Binary},
      {"[]", TFormValueKind::Set},        {"()", TFormValueKind::List},
      {"<>", TFormValueKind::Collection}, {"Null", TFormValueKind::Null},
      {"nil", TFormValueKind::Nil},       {"True", TFormValueKind::True},
      {"False", TFormValueKind::False},
  };
  for (const auto& c : cases) {
    TFormObject o = ReadFormText(Form("  P = " + c.Text + "\n"));
    // Stops here if the property is absent, since the next line indexes it.
    ASSERT_EQ(o.Properties.size(), 1u) << c.Text;
    EXPECT_EQ(o.Properties[0].Value.Kind, c.Kind) << c.Text;
  }
}

// What binary -> text -> binary does to the string kinds: the text keeps the characters, and the
// reader picks the kind from them, as the designer's converter does.
TEST(TextRead, StringKindsComeBackByTheirCharacters) {
  struct TStringCase {
    const char* Name;
    TFormValue Value;
    // The kind expected at the end, which may differ from the one put in: an ASCII WString returns
    // as String, and at 300 characters as LString.
    TFormValueKind Back;
  };
  const TStringCase cases[] = {
      {"an ASCII WString", TFormValue::MakeWString(u"Hi"), TFormValueKind::String},
      {"an ASCII UTF8String", TFormValue::MakeUTF8String("Hi"), TFormValueKind::String},
      {"a long ASCII WString", TFormValue::MakeWString(std::u16string(300, u'a')), TFormValueKind::LString},
      {"a WString with an apostrophe", TFormValue::MakeWString(u"it's"), TFormValueKind::WString},
      {"a WString beyond ASCII", TFormValue::MakeWString(u"café"), TFormValueKind::WString},
      {"a UTF8String beyond ASCII", TFormValue::MakeUTF8String("cafÃ©"), TFormValueKind::WString},
      {"a String", TFormValue::MakeString("Hi"), TFormValueKind::String},
  };
  for (const auto& c : cases) {
    TFormObject o;
    o.ClassName = "TF";
    o.Name = "F";
    o.Properties.push_back({"P", c.Value, 0});
    // Read from the inside out: the object goes to binary and back, to text and back, then to
    // binary and back again. The text step is where a kind can change. For it's, the wide kind
    // survives because the apostrophe is written as #39, which the reader takes as wide.
    const TFormObject back =
        ReadFormBinary(WriteFormBinary(ReadFormText(WriteFormText(ReadFormBinary(WriteFormBinary(o))))));
    ASSERT_EQ(back.Properties.size(), 1u) << c.Name;
    EXPECT_EQ(back.Properties[0].Value.Kind, c.Back) << c.Name;
  }
}

TEST(TextRead, KeepsValuesAndLines) {
  TFormObject o =
      ReadFormText("object F: TF\r\n  Caption = 'a'#21378 +\r\n    'b'\r\n  Items = <\r\n    item\r\n"
                   "      N = -5\r\n    end>\r\n  object C: TC\r\n    Tag = 7\r\n  end\r\nend\r\n");
  EXPECT_EQ(o.Line, 1);
  ASSERT_EQ(o.Properties.size(), 2u);
  EXPECT_EQ(o.Properties[0].Line, 2);
  EXPECT_EQ(o.Properties[0].Value.AsWide(), u"a\u5382b");
  // The literal is split because a hex escape takes all hex digits that follow, so the b would
  // become part of \x82.
  EXPECT_EQ(o.Properties[0].Value.AsUtf8(), "a\xE5\x8E\x82"
                                            "b");
  const auto& items = o.Properties[1].Value.AsCollection();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Line, 5);
  EXPECT_EQ(items[0].Properties[0].Value.AsInteger(), -5);
  EXPECT_EQ(items[0].Properties[0].Line, 6);
  ASSERT_EQ(o.Children.size(), 1u);
  EXPECT_EQ(o.Children[0].Line, 8);
  EXPECT_EQ(o.Children[0].Properties[0].Line, 9);
  // The lookup is case-sensitive and returns null for a name it does not find.
  EXPECT_NE(o.FindProperty("Items"), nullptr);
  EXPECT_EQ(o.FindProperty("items"), nullptr);
}

TEST(TextRead, ExtendedKeepsSixteenDigits) {
  TFormObject o = ReadFormText(Form("  A = 155.675598144531300000\n  B = 0.1\n"));
  // The trailing zeros only mark the kind; the 16 significant digits 155.6755981445313 are what
  // the value carries.
  EXPECT_DOUBLE_EQ(static_cast<double>(o.Properties[0].Value.AsFloat()), 155.6755981445313);
  // std::get throws unless the payload really is a double, so this checks the stored type along
  // with the value.
  EXPECT_EQ(std::get<double>(o.Properties[1].Value.Payload), 0.1);
  // The accessors do not convert between kinds: a float asked for as an integer or as bytes
  // throws.
  EXPECT_THROW(o.Properties[0].Value.AsInteger(), EConvertError);
  EXPECT_THROW(o.Properties[1].Value.AsBytes(), EConvertError);
}

// The largest Extended, written with 16 digits, rounds up past the largest long double: it reads back
// as that value, and so converts stably; a number further out is still refused.
TEST(TextRead, TheLargestExtendedReadsBackAfterRounding) {
  const long double Largest = std::numeric_limits<long double>::max();
  // The maximum is about 1.18973149535723177E4932, so its 16th digit rounds up to 2 and the text
  // names a number beyond the range. The reader returns the maximum for it, with either sign, and
  // accepts the exponent with or without a plus.
  TFormObject o = ReadFormText(Form("  A = 1.189731495357232E4932\n  B = -1.189731495357232E+4932\n"));
  EXPECT_EQ(o.Properties[0].Value.AsFloat(), Largest);
  EXPECT_EQ(o.Properties[1].Value.AsFloat(), -Largest);
  EXPECT_EQ(WriteFormText(ReadFormText(WriteFormText(o))), WriteFormText(o));
  EXPECT_THROW(ReadFormText(Form("  A = 1.2E4932\n")), EParserError);
}

// Each float kind on both sides of every switch of notation: the text written, the kind it reads back
// as, and the value: bit for bit where the text shows every digit, else the 16 digits again.
TEST(TextFloats, EveryNotationReadsBack) {
  using K = TFormValueKind;
  // Value is written and must give exactly Text; the kind must always survive the way back, the
  // bits only where Exact is set.
  struct TFloatCase {
    TFormValue Value;
    std::string Text;
    bool Exact; // reads back bit for bit
  };
  auto ext = [](long double v) { return TFormValue::MakeExtended(v); };
  auto dbl = [](double v) { return TFormValue::MakeDouble(v); };
  // Neighbouring rows straddle a switch. An Extended stays plain up to 16 digits before the point,
  // so 9999999999999999 is plain and 1E16 is not. Below 1 it stays plain while 18 decimals hold
  // its digits: 1E-18 fits, 1.5E-18 would need 19. A Double is plain from 0.0001 to below 1E15.
  // MakeCurrency takes ten-thousandths, so the smallest 64-bit integer gives
  // -922337203685477.5808; it is spelled as a subtraction because its magnitude does not fit a
  // signed literal.
  const TFloatCase cases[] = {
      {ext(0.0L), "0.000000000000000000", true},
      {ext(-0.0L), "-0.000000000000000000", true},
      {ext(-2.5L), "-2.500000000000000000", true},
      {ext(999999999999999.0L), "999999999999999.000000000000000000", true},
      {ext(1E15L), "1000000000000000.000000000000000000", true},
      {ext(1234567890123456.0L), "1234567890123456.000000000000000000", true},
      {ext(9999999999999999.0L), "9999999999999999.000000000000000000", true},
      {ext(1E16L), "1.000000000000000E16", true},
      {ext(12345678901234567.0L), "1.234567890123457E16", false},
      {ext(1E300L * 1E300L), "1.000000000000000E600", false},
      {ext(0.001L), "0.001000000000000000", false},
      {ext(0.0012345678901234567L), "0.001234567890123457", false},
      {ext(0.00015L), "0.000150000000000000", false},
      {ext(0.00012345678901234567L), "1.234567890123457E-4", false},
      {ext(1E-18L), "0.000000000000000001", false},
      {ext(1.5E-18L), "1.500000000000000E-18", false},
      {ext(1E-19L), "1.000000000000000E-19", false},
      {ext(std::numeric_limits<long double>::denorm_min()), "3.645199531882475E-4951", false},
      {dbl(2.0), "2.0", true},
      {dbl(-0.0), "-0.0", true},
      {dbl(1.5E10), "15000000000.0", true},
      {dbl(999999999999999.0), "999999999999999.0", true},
      {dbl(1E15), "1E15", true},
      {dbl(1.25E15), "1.25E15", true},
      {dbl(0.1), "0.1", true},
      {dbl(1E-4), "0.0001", true},
      {dbl(9.5E-5), "9.5E-5", true},
      {dbl(0.000123456789012345), "0.0001234567890123450", true}, // 18 decimals would read as Extended
      {dbl(1.234567890123456E20), "1.2345678901234560E20", true}, // so would 15 after the point
      {dbl(0.1 + 0.2), "0.30000000000000004", true},
      {dbl(std::numeric_limits<double>::max()), "1.7976931348623157E308", true},
      {dbl(std::numeric_limits<double>::denorm_min()), "5E-324", true},
      {TFormValue::MakeSingle(2.0f), "2s", true},
      {TFormValue::MakeSingle(0.1f), "0.1s", true},
      {TFormValue::MakeSingle(1E15f), "1E15s", true},
      {TFormValue::MakeSingle(16777216.0f), "16777216s", true},
      {TFormValue::MakeDate(40603.0), "40603d", true},
      {TFormValue::MakeDate(-1.25), "-1.25d", true},
      {TFormValue::MakeCurrency(-9223372036854775807 - 1), "-922337203685477.5808c", true},
      {TFormValue::MakeSingle(std::numeric_limits<float>::infinity()), "+INFs", true},
      {TFormValue::MakeDate(-std::numeric_limits<double>::infinity()), "-INFd", true},
      {ext(std::numeric_limits<long double>::infinity()), "+INF", true},
      {ext(-std::numeric_limits<long double>::quiet_NaN()), "-NAN", true},
  };
  for (const auto& c : cases) {
    TFormObject form;
    form.ClassName = "TF";
    form.Properties.push_back({"P", c.Value, 0});
    const std::string text = WriteFormText(form, {"\n"});
    // Asserted because the remaining checks read this text back.
    ASSERT_EQ(text, "object TF\n  P = " + c.Text + "\nend\n");
    const TFormValue back = ReadFormText(text).Properties.at(0).Value;
    EXPECT_EQ(back.Kind, c.Value.Kind) << c.Text;
    if (c.Exact) {
      // Compares the binary form instead of the values, because == would take -0.0 for 0.0 and
      // would fail for a NaN that came back intact.
      EXPECT_EQ(WriteFormBinary(ReadFormText(text)), WriteFormBinary(form)) << c.Text;
    }
    // Holds for inexact rows too: digits lost in the first writing cause no further change in the
    // second.
    EXPECT_EQ(WriteFormText(ReadFormText(text), {"\n"}), text);
  }
  // Where the text cannot carry the kind, it changes once and then stays.
  for (double v : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    // A Double has no suffix, so its infinity or NaN is written like that of an Extended and is
    // read back as one. The binary made from that text must then survive another round unchanged.
    TFormObject form;
    form.ClassName = "TF";
    form.Properties.push_back({"P", dbl(v), 0});
    const std::string binary = ObjectTextToBinary(WriteFormText(form));
    EXPECT_EQ(ReadFormBinary(binary).Properties.at(0).Value.Kind, K::Extended);
    EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(binary)), binary);
  }
}

// The Extended writer's digits against the library's, over values of every magnitude: the text shows
// the 16 correctly rounded digits and reads back as an Extended with those digits.
TEST(TextFloats, ExtendedDigitsMatchTheLibrary) {
  // A fixed seed repeats the same values in each run, so a failure can be reproduced. It must not
  // be zero, since shifts and xors would then yield zero forever.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  // Precision 15 counts the digits after the point, which makes 16 with the one before it.
  // to_chars writes no terminating null, so the string ends at the returned pointer.
  auto digits16 = [](long double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 15);
    return std::string(buf, r.ptr);
  };
  for (int i = 0; i < 20000; ++i) {
    TFormExtended e;
    // The 80-bit format stores its leading mantissa bit explicitly; setting it makes the number a
    // normal one.
    std::uint64_t mantissa = next() | 0x8000000000000000ull;
    // Clearing the low 11 of 64 bits leaves 53, the precision of a double.
    if (i % 4 == 0) mantissa &= ~0x7FFull; // some values a double holds exactly
    // Keeps only the upper 48 bits, for values with a shorter binary fraction.
    if (i % 8 == 1) mantissa &= 0xFFFFFFFFFFFF0000ull;
    // 16383 is the exponent bias, and the random part runs from -130 to 129, so the sum stays
    // positive in unsigned arithmetic.
    unsigned exponent = 16383 + static_cast<unsigned>(next() % 260) - 130; // about 1E-39 .. 1E39
    // Every 50th value draws from the whole range 1 to 0x7FFE. Exponent 0 is kept out because it
    // means zero or a denormal, 0x7FFF because it means infinity or NaN.
    if (i % 50 == 0) exponent = static_cast<unsigned>(next() % 0x7FFE) + 1;
    // The bytes are stored lowest first: eight of mantissa, then the exponent, whose top byte
    // shares its highest bit with the sign. Odd i gives a negative number.
    for (int b = 0; b < 8; ++b)
      e.Bytes[b] = static_cast<std::uint8_t>(mantissa >> (8 * b));
    e.Bytes[8] = static_cast<std::uint8_t>(exponent);
    e.Bytes[9] = static_cast<std::uint8_t>((exponent >> 8) | ((i & 1) ? 0x80 : 0));
    TFormObject form;
    form.ClassName = "TF";
    form.Properties.push_back({"P", TFormValue::MakeExtended(e), 0});
    const std::string text = WriteFormText(form, {"\n"});
    const TFormValue back = ReadFormText(text).Properties.at(0).Value;
    ASSERT_EQ(back.Kind, TFormValueKind::Extended) << text;
    // Compares digits and not values, since 16 digits cannot carry all 64 mantissa bits and the
    // value read back may differ in the last ones.
    ASSERT_EQ(digits16(back.AsFloat()), digits16(e.ToLongDouble())) << text;
  }
}

// Message is the complete text of the error, line number included, so a change of wording in the
// parser shows up here.
struct TErrorCase {
  const char* Name;
  std::string Input;
  std::string Message;
};

class TextErrors : public testing::TestWithParam<TErrorCase> {};

TEST_P(TextErrors, NameTheLine) {
  const auto& c = GetParam();
  try {
    ReadFormText(c.Input);
    // Records the failure without throwing, so the handler below does not see it. An exception of
    // another type is not caught and fails the test as well.
    ADD_FAILURE() << "no error for " << c.Name;
  } catch (const EParserError& e) {
    EXPECT_EQ(e.Message(), c.Message);
  }
}

// Opening number n stands on line n, so the line in the error tells which level was refused.
// Indentation is left out because the reader does not need it.
std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i)
    s += "object TA\n";
  for (int i = 0; i < depth; ++i)
    s += "end\n";
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, TextErrors,
    testing::Values(
        TErrorCase{"Empty", "", "Line 1: 'object', 'inherited' or 'inline' expected"},
        TErrorCase{"NotAnObject", "\n\nform F: TF\nend\n",
                   "Line 3: 'object', 'inherited' or 'inline' expected"},
        TErrorCase{"NoClass", "object F:\nend", "Line 2: 'end' expected"},
        TErrorCase{"MissingEquals", Form("  Left 5\n"), "Line 2: '=' expected"},
        TErrorCase{"MissingEnd", "object F: TF\n  Left = 5\n", "Line 3: 'end' expected"},
        TErrorCase{"CrlfLines", "object F: TF\r\n  A = 1\r\n  B = ?\r\nend\r\n",
                   "Line 3: Invalid property value"},
        TErrorCase{"UnterminatedString", Form("  Caption = 'abc\n"), "Line 2: Unterminated string"},
        TErrorCase{"PlusWithoutString", Form("  A = 'a' + 5\n"), "Line 2: String expected"},
        TErrorCase{"CodeTooLarge", Form("  A = #1114112\n"), "Line 2: Invalid character code"},
        TErrorCase{"CodeWithoutDigits", Form("  A = #x\n"), "Line 2: Invalid character code"},
        TErrorCase{"BadNumber", Form("  A = 12abc\n"), "Line 2: Invalid number"},
        TErrorCase{"IntegerOverflow", Form("  A = 9223372036854775808\n"), "Line 2: Integer out of range"},
        TErrorCase{"FloatOverflow", Form("  A = 1E99999\n"), "Line 2: Number out of range"},
        TErrorCase{"CurrencyOverflow", Form("  A = 922337203685477.5808c\n"), "Line 2: Number out of range"},
        TErrorCase{"BadHex", Form("  A = {0G}\n"), "Line 2: Invalid binary value"},
        TErrorCase{"OddHex", Form("  A = {\n    012}\n"), "Line 3: Invalid binary value"},
        TErrorCase{"OpenBinary", Form("  A = {00\n"), "Line 3: Invalid binary value"},
        TErrorCase{"SetWithoutComma", Form("  A = [a b]\n"), "Line 2: ',' or ']' expected"},
        TErrorCase{"OpenList", "object F: TF\n  A = (\n    1\n", "Line 4: ')' expected"},
        TErrorCase{"NullInList", Form("  A = (\n    Null)\n"), "Line 3: Null cannot be a list item"},
        TErrorCase{"CollectionWithoutItem", Form("  A = <\n    x>\n"), "Line 3: 'item' or '>' expected"},
        TErrorCase{"PropertyAfterChild", Form("  object C: TC\n  end\n  Left = 1\n"),
                   "Line 4: 'end' expected"},
        TErrorCase{"TrailingText", "object F: TF\nend\nobject G: TG\nend\n",
                   "Line 3: End of file expected at offset 17"},
        TErrorCase{"TrailingNul", std::string("object F: TF\r\nend\r\n\0", 20),
                   "Line 3: End of file expected at offset 19"},
        TErrorCase{"LonePoint", Form("  A = .\n"), "Line 2: Invalid property value"},
        TErrorCase{"TwoPoints", Form("  A = 1..5\n"), "Line 2: Invalid number"},
        TErrorCase{"PointThenName", Form("  A = 2.x\n"), "Line 2: Invalid number"},
        TErrorCase{"SignedInfName", Form("  A = +INFINITY\n"), "Line 2: Invalid number"},
        TErrorCase{"PositionOutOfRange", "object F: TF [2147483648]\nend\n",
                   "Line 1: Child position out of range"},
        TErrorCase{"NameTooLong", "object " + std::string(256, 'N') + ": TF\nend\n",
                   "Line 1: Identifier too long"},
        TErrorCase{"TooDeep", Nested(300), "Line 257: Nesting too deep"}),
    [](const testing::TestParamInfo<TErrorCase>& row) { return row.param.Name; });

TEST(TextRead, AcceptsNestingBelowTheBound) {
  // The table above has level 257 refused, so 200 levels lie well inside the limit and must still
  // be read.
  EXPECT_NO_THROW(ReadFormText(Nested(200)));
}

} // namespace
} // namespace officecomp
