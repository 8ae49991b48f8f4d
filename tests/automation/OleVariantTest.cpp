// OleVariant: the coercion table (results, exact error classes and messages), value semantics with
// counted interfaces, by-reference values, text forms, SafeArray and EmptyParam.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TestObjects.h"

using namespace officecomp;
using namespace officecomp::testing;

namespace {

// The result of the To...() coercion for a target type, as its variant's text form.
std::string Coerced(const OleVariant& v, VARTYPE target) {
  // Wrapping the result in a variant again puts type and value into one comparable string. Dates,
  // currency and Booleans go through their named factories so that the text carries VT_DATE, VT_CY
  // or VT_BOOL.
  switch (target) {
  case VT_I2: return OleVariant(v.ToInt16()).DebugString();
  case VT_I4: return OleVariant(v.ToInt32()).DebugString();
  case VT_I8: return OleVariant(v.ToInt64()).DebugString();
  case VT_R4: return OleVariant(v.ToSingle()).DebugString();
  case VT_R8: return OleVariant(v.ToDouble()).DebugString();
  case VT_DATE: return OleVariant::FromDate(v.ToDate()).DebugString();
  case VT_CY: return OleVariant::FromCurrency(v.ToCurrency()).DebugString();
  case VT_BOOL: return OleVariant::FromBool(v.ToWordBool()).DebugString();
  case VT_BSTR: return OleVariant(v.ToWideString()).DebugString();
  case VT_DISPATCH: return OleVariant(v.ToDispatch()).DebugString();
  case VT_UNKNOWN: return OleVariant(v.ToUnknown()).DebugString();
  // Equals no expected text, so a row with a target not listed above fails instead of passing
  // unnoticed.
  default: return "?";
  }
}

struct CoercionRow {
  const char* Name;
  // A function, so the variant is made when its row runs. The by-reference rows capture locals,
  // which must outlive the loop.
  std::function<OleVariant()> Source;
  VARTYPE Target;
  const char* Expected; // the result's DebugString, or "cast: <message>" / "overflow: <message>"
};

class OleVariantCoercion : public RuntimeTest {};

TEST_F(OleVariantCoercion, FollowsTheStandardRules) {
  ComPtr<TTestDispatch> obj(new TTestDispatch); // default member Value = 42
  // Storage for the by-reference rows, which keep its address.
  std::int32_t i4 = 7;
  WordBool flag = WordTrue;
  // Empty gives the target's zero value, while Null is refused. Halves round to the even
  // neighbour: 2.5 gives 2, 3.5 gives 4, and the text "2.5" gives 2 as well. A number outside the
  // target's range is an overflow, as 70000 is for Smallint with its limit of 32767, while text
  // that is no number is a cast error. True is -1 as a number, and any nonzero value reads as
  // true. Currency is an integer scaled by 10000, so 25000 is 2.5 and becomes 2.
  const CoercionRow rows[] = {
      {"empty->int", [] { return OleVariant(); }, VT_I4, "VT_I4:0"},
      {"empty->str", [] { return OleVariant(); }, VT_BSTR, "VT_BSTR:\"\""},
      {"empty->bool", [] { return OleVariant(); }, VT_BOOL, "VT_BOOL:0"},
      {"empty->disp", [] { return OleVariant(); }, VT_DISPATCH, "VT_DISPATCH:(null)"},
      {"null->int", [] { return OleVariant::Null(); }, VT_I4,
       "cast: Could not convert variant of type (Null) into type (Integer)"},
      {"null->str", [] { return OleVariant::Null(); }, VT_BSTR,
       "cast: Could not convert variant of type (Null) into type (OleStr)"},
      {"null->bool", [] { return OleVariant::Null(); }, VT_BOOL,
       "cast: Could not convert variant of type (Null) into type (Boolean)"},
      {"int->str", [] { return OleVariant(-42); }, VT_BSTR, "VT_BSTR:\"-42\""},
      {"int->double", [] { return OleVariant(42); }, VT_R8, "VT_R8:42"},
      {"int->bool true", [] { return OleVariant(5); }, VT_BOOL, "VT_BOOL:-1"},
      {"int->bool false", [] { return OleVariant(0); }, VT_BOOL, "VT_BOOL:0"},
      {"int->smallint overflow", [] { return OleVariant(70000); }, VT_I2,
       "overflow: Overflow while converting variant of type (Integer) into type (Smallint)"},
      {"int->currency", [] { return OleVariant(3); }, VT_CY, "VT_CY:3"},
      {"int64->int overflow", [] { return OleVariant(std::int64_t{1} << 40); }, VT_I4,
       "overflow: Overflow while converting variant of type (Int64) into type (Integer)"},
      {"double->int half even down", [] { return OleVariant(2.5); }, VT_I4, "VT_I4:2"},
      {"double->int half even up", [] { return OleVariant(3.5); }, VT_I4, "VT_I4:4"},
      {"double->int negative", [] { return OleVariant(-2.5); }, VT_I4, "VT_I4:-2"},
      {"double->int overflow", [] { return OleVariant(3e9); }, VT_I4,
       "overflow: Overflow while converting variant of type (Double) into type (Integer)"},
      {"double->str", [] { return OleVariant(1.5); }, VT_BSTR, "VT_BSTR:\"1.5\""},
      {"double->str scientific", [] { return OleVariant(1e20); }, VT_BSTR, "VT_BSTR:\"1E20\""},
      {"single->str", [] { return OleVariant(0.1f); }, VT_BSTR, "VT_BSTR:\"0.1\""},
      {"bool->int", [] { return OleVariant(true); }, VT_I4, "VT_I4:-1"},
      {"bool->str true", [] { return OleVariant(true); }, VT_BSTR, "VT_BSTR:\"True\""},
      {"bool->str false", [] { return OleVariant(false); }, VT_BSTR, "VT_BSTR:\"False\""},
      {"wordbool 1 reads true", [] { return OleVariant::FromBool(1); }, VT_I4, "VT_I4:-1"},
      {"str->int blanks", [] { return OleVariant(" 12 "); }, VT_I4, "VT_I4:12"},
      {"str->int rounds", [] { return OleVariant("2.5"); }, VT_I4, "VT_I4:2"},
      {"str->double", [] { return OleVariant(u"1.25"); }, VT_R8, "VT_R8:1.25"},
      {"str->int not a number", [] { return OleVariant("abc"); }, VT_I4,
       "cast: Could not convert variant of type (OleStr) into type (Integer)"},
      {"str->int bool text", [] { return OleVariant("True"); }, VT_I4,
       "cast: Could not convert variant of type (OleStr) into type (Integer)"},
      {"str->smallint overflow", [] { return OleVariant("99999"); }, VT_I2,
       "overflow: Overflow while converting variant of type (OleStr) into type (Smallint)"},
      {"str->bool true text", [] { return OleVariant("true"); }, VT_BOOL, "VT_BOOL:-1"},
      {"str->bool false text", [] { return OleVariant("False"); }, VT_BOOL, "VT_BOOL:0"},
      {"str->bool number", [] { return OleVariant("0"); }, VT_BOOL, "VT_BOOL:0"},
      {"str->bool other", [] { return OleVariant("yes"); }, VT_BOOL,
       "cast: Could not convert variant of type (OleStr) into type (Boolean)"},
      {"str->date", [] { return OleVariant("2024-01-05"); }, VT_DATE, "VT_DATE:2024-01-05"},
      // the edges of the short ways between numbers and text
      {"str->int sign alone", [] { return OleVariant(u"-"); }, VT_I4,
       "cast: Could not convert variant of type (OleStr) into type (Integer)"},
      {"str->int plus and zeros", [] { return OleVariant(u"+0005"); }, VT_I4, "VT_I4:5"},
      {"str->int least", [] { return OleVariant(u"-2147483648"); }, VT_I4, "VT_I4:-2147483648"},
      {"str->int just over", [] { return OleVariant(u"2147483648"); }, VT_I4,
       "overflow: Overflow while converting variant of type (OleStr) into type (Integer)"},
      {"str->int 19 digits", [] { return OleVariant(u"-9223372036854775808"); }, VT_I4,
       "overflow: Overflow while converting variant of type (OleStr) into type (Integer)"},
      {"str->int wide digit", [] { return OleVariant(u"\uFF11"); }, VT_I4,
       "cast: Could not convert variant of type (OleStr) into type (Integer)"},
      {"str->double exponent and blanks", [] { return OleVariant(u" 1.5E3 "); }, VT_R8, "VT_R8:1500"},
      {"str->double 19 digits", [] { return OleVariant(u"-9223372036854775808"); }, VT_R8,
       "VT_R8:-9.22337203685478E18"},
      {"str->double not a number", [] { return OleVariant(u"inf"); }, VT_R8,
       "cast: Could not convert variant of type (OleStr) into type (Double)"},
      {"int->str least", [] { return OleVariant(std::int32_t{-2147483647 - 1}); }, VT_BSTR,
       "VT_BSTR:\"-2147483648\""},
      {"uint64->str", [] { return OleVariant::FromUInt64(18446744073709551615u); }, VT_BSTR,
       "VT_BSTR:\"18446744073709551615\""},
      {"single->str large", [] { return OleVariant(3.4e38f); }, VT_BSTR, "VT_BSTR:\"3.4E38\""},
      {"double->str least", [] { return OleVariant(5e-324); }, VT_BSTR, "VT_BSTR:\"4.94065645841247E-324\""},
      {"currency->str", [] { return OleVariant::FromCurrency({15000}); }, VT_BSTR, "VT_BSTR:\"1.5\""},
      {"currency->double", [] { return OleVariant::FromCurrency({-15000}); }, VT_R8, "VT_R8:-1.5"},
      {"currency->int half even", [] { return OleVariant::FromCurrency({25000}); }, VT_I4, "VT_I4:2"},
      {"date->str", [] { return OleVariant::FromDate(45296.5); }, VT_BSTR, "VT_BSTR:\"2024-01-05 12:00:00\""},
      {"date->double", [] { return OleVariant::FromDate(2.25); }, VT_R8, "VT_R8:2.25"},
      {"error->int", [] { return OleVariant::Error(E_FAIL); }, VT_I4,
       "cast: Could not convert variant of type (Error) into type (Integer)"},
      {"int->dispatch", [] { return OleVariant(1); }, VT_DISPATCH,
       "cast: Could not convert variant of type (Integer) into type (Dispatch)"},
      {"dispatch->int default member", [&] { return OleVariant(obj); }, VT_I4, "VT_I4:42"},
      {"dispatch->str default member", [&] { return OleVariant(obj); }, VT_BSTR, "VT_BSTR:\"42\""},
      {"null dispatch->int", [] { return OleVariant(static_cast<IDispatch*>(nullptr)); }, VT_I4,
       "cast: Could not convert variant of type (Dispatch) into type (Integer)"},
      {"dispatch->unknown", [&] { return OleVariant(obj); }, VT_UNKNOWN, "VT_UNKNOWN:(object)"},
      {"byref int->str", [&] { return OleVariant::ByRef(VT_I4, &i4); }, VT_BSTR, "VT_BSTR:\"7\""},
      {"byref bool->int", [&] { return OleVariant::ByRef(VT_BOOL, &flag); }, VT_I4, "VT_I4:-1"},
      {"array->int",
       [] {
         // An array has no single value to convert, so this is a cast error whatever its elements
         // are.
         return OleVariant(VarArrayOf({1, 2}));
       },
       VT_I4, "cast: Could not convert variant of type (Array Variant) into type (Integer)"},
  };
  for (const CoercionRow& row : rows) {
    SCOPED_TRACE(row.Name);
    // Made outside the try block, so an exception from building the source is not taken for the
    // result of the coercion.
    const OleVariant src = row.Source();
    const std::string expected = row.Expected;
    // The prefix records which class was caught, so an overflow reported as a cast error fails the
    // row. A plain result never equals a prefixed text, so a missing exception fails it too.
    try {
      EXPECT_EQ(Coerced(src, row.Target), expected);
    } catch (const EVariantOverflowError& e) {
      EXPECT_EQ("overflow: " + e.Message(), expected);
    } catch (const EVariantTypeCastError& e) {
      EXPECT_EQ("cast: " + e.Message(), expected);
    }
  }
  // An integer's text reads as the integer, so "-0" is 0; a real's keeps its sign.
  EXPECT_FALSE(std::signbit(OleVariant(u"-0").ToDouble()));
  // The decimal point makes this a real. signbit is needed because -0.0 == 0.0 holds and a
  // comparison would not see the sign.
  EXPECT_TRUE(std::signbit(OleVariant(u"-0.0").ToDouble()));
  EXPECT_EQ(OleVariant(3.5).ToString(), "3.5");
  // The narrow text is UTF-8: U+00E9 becomes the bytes C3 A9, so three characters take five bytes.
  EXPECT_EQ(OleVariant(u"\u00e9t\u00e9").ToString(), "\xC3\xA9t\xC3\xA9");
  try {
    // The target is named String here, where ToWideString on the same value names OleStr.
    OleVariant::Null().ToString();
    ADD_FAILURE();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (String)");
  }
}

TEST_F(OleVariantCoercion, VariantChangeTypeReportsCodesAndLeavesDestOnFailure) {
  // A recognisable value that has to survive the four failures below; one comparison after them
  // covers them all.
  OleVariant dest(u"keep");
  EXPECT_EQ(VariantChangeType(dest, OleVariant::Null(), VT_I4), DISP_E_TYPEMISMATCH);
  // 70000 is above 32767, the largest VT_I2 value. The overflow has a code of its own, apart from
  // the type mismatch for Null.
  EXPECT_EQ(VariantChangeType(dest, OleVariant(70000), VT_I2), DISP_E_OVERFLOW);
  EXPECT_EQ(VariantChangeType(dest, OleVariant(1), 99), DISP_E_BADVARTYPE);
  // The type itself would be fine, but a conversion makes a value and has no caller storage that a
  // by-reference result could point to.
  EXPECT_EQ(VariantChangeType(dest, OleVariant(1), VT_I4 | VT_BYREF), DISP_E_BADVARTYPE);
  EXPECT_EQ(dest, OleVariant(u"keep"));
  // dest may be the source itself
  OleVariant v(u"15");
  // The source has to be read in full before the destination is overwritten, or the text "15"
  // would be lost halfway.
  EXPECT_EQ(VariantChangeType(v, v, VT_I2), S_OK);
  EXPECT_EQ(v.DebugString(), "VT_I2:15");
  // VT_VARIANT as target asks for no particular type, so the value keeps the one it has.
  EXPECT_EQ(VariantChangeType(v, v, VT_VARIANT), S_OK);
  EXPECT_EQ(v.DebugString(), "VT_I2:15");
  // a failing default member passes its code on
  ComPtr<TTestDispatch> obj(new TTestDispatch);
  obj->FValue = OleVariant::Null();
  EXPECT_EQ(VariantChangeType(dest, OleVariant(obj), VT_I4), DISP_E_TYPEMISMATCH);
}

TEST_F(OleVariantCoercion, RawAccessorsRefuseOtherTypes) {
  // The As...() accessors do not convert: ToInt32 would round 1.5 to 2, but AsI4 throws because
  // the stored type is not VT_I4.
  OleVariant v(1.5);
  EXPECT_EQ(v.AsR8(), 1.5);
  try {
    (void)v.AsI4();
    ADD_FAILURE();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Double) into type (Integer)");
  }
  // A plain value has no caller storage to point to, so asking for its reference pointer is a type
  // error, not a null result.
  EXPECT_THROW((void)OleVariant(1).RefPtr(), EVariantTypeCastError);
  EXPECT_THROW((void)OleVariant(1).AsBstr(), EVariantTypeCastError);
}

// ---- Value semantics --------------------------------------------------------------------------

class OleVariantSemantics : public RuntimeTest {};

TEST_F(OleVariantSemantics, CopiesAddRefAndDestructionReleases) {
  auto* raw = new TTestDispatch;
  ComPtr<IDispatch> obj(raw);
  // The reference held by obj is the baseline: the count must be back at 1 when the block below
  // ends. raw is only for reading the count and stays valid as long as obj does.
  EXPECT_EQ(raw->RefCount(), 1u);
  {
    OleVariant a(obj);
    EXPECT_EQ(raw->RefCount(), 2u);
    OleVariant b = a; // copy
    EXPECT_EQ(raw->RefCount(), 3u);
    OleVariant c = std::move(b); // move: no new reference, source left empty
    EXPECT_EQ(raw->RefCount(), 3u);
    EXPECT_TRUE(b.IsEmpty()); // NOLINT(bugprone-use-after-move): moved-from is empty by contract
    c = OleVariant(5);        // replacing releases
    // The references left are those of obj and a.
    EXPECT_EQ(raw->RefCount(), 2u);
    a = a; // self-assignment keeps the reference
    EXPECT_EQ(raw->RefCount(), 2u);
    EXPECT_EQ(a.AsDispatch(), obj.Get()); // raw access takes no reference
    EXPECT_EQ(raw->RefCount(), 2u);
    // Unlike AsDispatch, this returns an owning pointer, so obj, a and d hold one reference each.
    ComPtr<IDispatch> d = a.ToDispatch();
    EXPECT_EQ(raw->RefCount(), 3u);
  }
  // a and d gave theirs back at the end of the block; c held an integer by then.
  EXPECT_EQ(raw->RefCount(), 1u);
}

// A copy is a value of its own: a string's text is shared (it never changes), an array is duplicated.
TEST_F(OleVariantSemantics, CopiesAreValuesOfTheirOwn) {
  OleVariant a(u"Sheet1!A1:B2");
  OleVariant b = a;
  EXPECT_EQ(a, b);
  a = OleVariant(u"other"); // replacing one leaves the other as it was
  EXPECT_EQ(b.AsBstr(), u"Sheet1!A1:B2");
  OleVariant c = b;
  // b and c share one text, so clearing b may drop only its own share of it.
  b.Clear();
  EXPECT_EQ(c.ToWideString(), u"Sheet1!A1:B2");
  EXPECT_EQ(OleVariant(42).ToWideString(), u"42");
  // A bound is a lower bound and an element count, so {1, 2} covers the indexes 1 and 2.
  SafeArray arr(VT_VARIANT, {{1, 2}});
  arr.Put({1}, OleVariant(u"x"));
  OleVariant va(arr), vb = va;
  // AsArray gives access to the array inside the variant, so this writes into vb itself. If the
  // copy had shared the elements, va would read "y" as well.
  vb.AsArray().Put({1}, OleVariant(u"y"));
  EXPECT_EQ(va.AsArray().Get({1}), OleVariant(u"x"));
  EXPECT_EQ(vb.AsArray().Get({1}), OleVariant(u"y"));
}

TEST_F(OleVariantSemantics, ByReferenceValuesPointIntoCallerStorage) {
  auto* raw = new TTestDispatch;
  ComPtr<IDispatch> obj(raw);
  WordBool cancel = WordFalse;
  OleVariant ref = OleVariant::ByRef(VT_BOOL, &cancel);
  EXPECT_TRUE(ref.IsByRef());
  // The by-reference flag is combined with the type of the storage, so code that compares VType
  // with plain VT_BOOL does not match a reference.
  EXPECT_EQ(ref.VType(), VT_BOOL | VT_BYREF);
  *static_cast<WordBool*>(ref.RefPtr()) = WordTrue; // what a sink does with Cancel
  EXPECT_EQ(cancel, WordTrue);
  OleVariant copy = ref; // copies the reference, not the value
  EXPECT_EQ(copy.RefPtr(), &cancel);
  // The pointer is followed when the value is asked for, so the copy sees the WordTrue written
  // after ref was made.
  EXPECT_TRUE(copy.ToBool());

  // The variant below holds the address of this pointer, not the object, so slot must outlive it.
  IDispatch* slot = obj.Get();
  OleVariant dispRef = OleVariant::ByRef(VT_DISPATCH, &slot);
  EXPECT_EQ(raw->RefCount(), 1u); // a reference owns nothing
  {
    // Deref makes a value of its own with its own reference: the count goes to 2 and falls back to
    // 1 when value is destroyed.
    OleVariant value = dispRef.Deref();
    EXPECT_EQ(value.VType(), VT_DISPATCH);
    EXPECT_EQ(raw->RefCount(), 2u);
  }
  EXPECT_EQ(raw->RefCount(), 1u);

  OleVariant inner(u"v");
  // Only the address of inner is kept. The coercion goes through it to the string, which is one
  // level and therefore allowed.
  OleVariant varRef = OleVariant::ByRef(VT_VARIANT, &inner);
  EXPECT_EQ(varRef.ToWideString(), u"v");
  // A reference without storage can be built, but reading it raises the cast error instead of
  // following the null pointer.
  EXPECT_THROW(OleVariant::ByRef(VT_I4, nullptr).ToInt32(), EVariantTypeCastError);
}

// Automation follows a variant reference one level; a reference to itself or a chain of them is
// refused, by the coercions and by Deref alike, and still has a text of its own.
TEST(OleVariantByRef, AVariantReferenceToAVariantReferenceIsRefused) {
  OleVariant self;
  // The assignment replaces the content and not the object, so the stored address is that of self.
  // Following it without a limit would never end.
  self = OleVariant::ByRef(VT_VARIANT, &self);
  OleVariant inner(7);
  OleVariant middle = OleVariant::ByRef(VT_VARIANT, &inner);
  // Two steps from the 7: chain points to middle, which points to inner.
  OleVariant chain = OleVariant::ByRef(VT_VARIANT, &middle);
  for (const OleVariant* v : {&self, &chain}) {
    // The 1 is a marker: both conversions below must fail without touching it.
    OleVariant out(1);
    EXPECT_EQ(VariantChangeType(out, *v, VT_I4), DISP_E_BADVARTYPE);
    // VT_VARIANT accepts a value of any type, but the reference still has to be resolved first,
    // and that fails.
    EXPECT_EQ(VariantChangeType(out, *v, VT_VARIANT), DISP_E_BADVARTYPE);
    EXPECT_EQ(out.AsI4(), 1);
    EXPECT_THROW(v->Deref(), EVariantTypeCastError);
    try {
      v->ToInt32();
      ADD_FAILURE();
    } catch (const EVariantTypeCastError& e) {
      EXPECT_EQ(e.Message(), "Could not convert variant of type (Variant) into type (Integer)");
    }
    // The text names the situation instead of following the pointer, so it ends for self too.
    EXPECT_EQ(v->DebugString(), "VT_VARIANT|VT_BYREF:(reference to a reference)");
  }
  // middle is one step from its value and still converts, so it is the second step that is
  // refused, not variant references as such.
  EXPECT_EQ(middle.ToInt32(), 7);
}

TEST(OleVariantText, DebugStringIsReadableAndDeterministic) {
  std::int32_t n = 9;
  WordBool b = WordTrue;
  OleVariant inner(u"in");
  // Each pair is a lower bound and a count: {1, 2} is 1..2 and {0, 2} is 0..1, as the expected
  // text shows.
  SafeArray arr(VT_VARIANT, {{1, 2}, {0, 2}});
  // Stored at offset (2 - 1) + (0 - 0) * 2 = 1 because the first index varies fastest, so the 3 is
  // the second of the four elements in the text.
  arr.Put({2, 0}, OleVariant(3));
  // A date counts days from 1899-12-30 with the time as the fraction, so 45296.5 is noon on
  // 2024-01-05. Currency 12345 is 1.2345. 4000000000 does not fit a signed 32-bit integer, so that
  // row would show a wrong sign if VT_UI4 were read as VT_I4. By-reference rows show the value
  // behind the pointer, or (null) without one.
  const std::pair<OleVariant, const char*> rows[] = {
      {OleVariant(), "VT_EMPTY"},
      {OleVariant::Null(), "VT_NULL"},
      {OleVariant(42), "VT_I4:42"},
      {OleVariant(std::int16_t{-3}), "VT_I2:-3"},
      {OleVariant(1.5), "VT_R8:1.5"},
      {OleVariant("say \"hi\"\n"), "VT_BSTR:\"say \\\"hi\\\"\\n\""},
      {OleVariant(true), "VT_BOOL:-1"},
      {EmptyParam, "VT_ERROR:0x80020004"},
      {OleVariant(static_cast<IDispatch*>(nullptr)), "VT_DISPATCH:(null)"},
      {OleVariant::FromDate(45296.5), "VT_DATE:2024-01-05 12:00:00"},
      {OleVariant::FromCurrency({12345}), "VT_CY:1.2345"},
      {OleVariant::FromUInt32(4000000000u), "VT_UI4:4000000000"},
      {OleVariant::ByRef(VT_I4, &n), "VT_I4|VT_BYREF:9"},
      {OleVariant::ByRef(VT_BOOL, &b), "VT_BOOL|VT_BYREF:-1"},
      {OleVariant::ByRef(VT_VARIANT, &inner), "VT_VARIANT|VT_BYREF:VT_BSTR:\"in\""},
      {OleVariant::ByRef(VT_BOOL, nullptr), "VT_BOOL|VT_BYREF:(null)"},
      {OleVariant(arr), "VT_ARRAY|VT_VARIANT[1..2,0..1]:{VT_EMPTY,VT_I4:3,VT_EMPTY,VT_EMPTY}"},
  };
  for (const auto& [v, text] : rows)
    EXPECT_EQ(v.DebugString(), text);
}

TEST(OleVariantText, EmptyParamIsTheMissingArgumentError) {
  EXPECT_EQ(EmptyParam.VType(), VT_ERROR);
  EXPECT_EQ(EmptyParam.AsError(), DISP_E_PARAMNOTFOUND);
  EXPECT_TRUE(IsEmptyParam(EmptyParam));
  // A separately built variant counts as well: type and code decide, not the identity of
  // EmptyParam.
  EXPECT_TRUE(IsEmptyParam(OleVariant::Error(DISP_E_PARAMNOTFOUND)));
  // The type VT_ERROR is not enough; another error code is a real argument value.
  EXPECT_FALSE(IsEmptyParam(OleVariant::Error(E_FAIL)));
  // An empty variant is a value that was passed, which differs from an argument left out.
  EXPECT_FALSE(IsEmptyParam(OleVariant()));
}

TEST(SafeArrayTest, BoundsIndexingAndElementTypes) {
  SafeArray a(VT_I4, {{1, 3}, {-1, 2}}); // rows 1..3, columns -1..0
  EXPECT_EQ(a.DimCount(), 2u);
  EXPECT_EQ(a.LowerBound(1), 1);
  EXPECT_EQ(a.UpperBound(1), 3);
  // Dimensions are numbered from 1, and a lower bound may be negative: {-1, 2} gives the columns
  // -1 and 0.
  EXPECT_EQ(a.LowerBound(2), -1);
  EXPECT_EQ(a.UpperBound(2), 0);
  EXPECT_EQ(a.ElementCount(), 6u);
  EXPECT_EQ(a.Get({2, 0}), OleVariant(0)); // typed arrays start at the type's zero
  a.Put({3, 0}, OleVariant(u"12"));        // converted to the element type
  EXPECT_EQ(a.Get({3, 0}).DebugString(), "VT_I4:12");
  // {3, 0} lies at offset (3 - 1) + (0 + 1) * 3 = 5, the last of the six elements. With the last
  // index varying fastest it would be offset 5 too, so the order itself is pinned by the
  // two-dimensional text in DebugStringIsReadableAndDeterministic.
  EXPECT_EQ(a.Element(a.ElementCount() - 1).DebugString(), "VT_I4:12"); // first index varies fastest
  // In order: row below 1, row above 3, column above 0, column below -1, and one index where two
  // are needed. A wrong number of indexes gives the same error as one out of range.
  for (auto bad : {std::vector<std::int32_t>{0, 0}, {4, 0}, {1, 1}, {1, -2}, {1}}) {
    try {
      (void)a.Get(std::span<const std::int32_t>(bad));
      ADD_FAILURE();
    } catch (const EVariantBadIndexError& e) {
      EXPECT_EQ(e.Message(), "Variant or safe array index out of bounds");
    }
  }
  // The index is valid here; it is the conversion of "x" to VT_I4 that fails.
  EXPECT_THROW(a.Put({1, 0}, OleVariant("x")), EVariantTypeCastError);
  EXPECT_THROW(a.LowerBound(3), EVariantBadIndexError);
  // An array needs at least one dimension.
  EXPECT_THROW(SafeArray(VT_I4, std::span<const SafeArrayBound>()), EVariantError);
  // VT_NULL is refused as an element type although the bounds are valid.
  EXPECT_THROW(SafeArray(VT_NULL, {{0, 1}}), EVariantError);

  // The array starts at index 0, so {1} is the second element. The elements are variants, so
  // number, text and real keep their own types.
  OleVariant v = VarArrayOf({1, u"two", 3.0});
  EXPECT_EQ(v.VType(), VT_ARRAY | VT_VARIANT);
  EXPECT_EQ(v.AsArray().Get({1}), OleVariant(u"two"));
  // A dimension may have a count of 0: that is a valid array without elements, unlike the array
  // without dimensions above.
  EXPECT_EQ(SafeArray(VT_BSTR, {{0, 0}}).ElementCount(), 0u);
}

} // namespace
