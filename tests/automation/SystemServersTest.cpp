// The dispatch layer against automation servers the system itself provides, each created by its
// ProgID as a user would name it: names resolved by GetIDsOfNames, optional arguments left out,
// by-reference and array arguments, failures with and without the server's description. A server the
// system (or Wine) does not provide is skipped with the reason.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "officecomp/automation/Automation.h"

namespace {

using namespace officecomp;

// The server for a ProgID, or the reason there is none.
ComPtr<IDispatch> Create(const char16_t* progId, std::string& reason) {
  try {
    return CreateOleObject(progId);
  } catch (const EOleSysError& e) {
    reason = "the system provides no " + WideToString(progId) + ": " + e.what();
    return {};
  }
}

// A server's failure arrives with its code unchanged, and with the server's description or, where it
// gives none, the runtime's text for the code (the system's message, or "Unknown error 0x..." where
// nobody has one).
void ExpectServersFailure(const EOleSysError& e, HRESULT code) {
  EXPECT_EQ(e.ErrorCode(), code) << std::hex << e.ErrorCode();
  if (!dynamic_cast<const EOleException*>(&e)) {
    EXPECT_EQ(e.what(), OleErrorMessage(code));
  }
}

#define OC_SERVER_OR_SKIP(var, progId)                                                                       \
  std::string var##Reason;                                                                                   \
  ComPtr<IDispatch> var = Create(progId, var##Reason);                                                       \
  if (!var) GTEST_SKIP() << var##Reason

TEST(SystemServers, AnUnknownProgIDGivesTheSystemsInvalidClassString) {
  try {
    CreateOleObject(u"Officecomp.NoSuchServer");
    ADD_FAILURE() << "created";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), CO_E_CLASSSTRING);
    EXPECT_STREQ(e.what(), "Invalid class string");
  }
}

TEST(SystemServers, ADictionaryTakesArgumentsByReferenceAndArraysAndFailsWithItsDescription) {
  OC_SERVER_OR_SKIP(dict, u"Scripting.Dictionary");
  TByRefString key(u"colour");
  OleVariant item(u"blue");
  DispCallByName(dict.Get(), u"Add",
                 {OleVariant::ByRef(VT_BSTR, &key), OleVariant::ByRef(VT_VARIANT, &item)});
  DispCallByName(dict.Get(), u"Add",
                 {OleVariant(u"list"), OleVariant(VarArrayOf({OleVariant(1), OleVariant(u"two")}))});
  EXPECT_EQ(DispGetByName(dict.Get(), u"Count").ToInt32(), 2);
  EXPECT_EQ(DispGetByName(dict.Get(), u"Item", {OleVariant(u"colour")}).ToString(), "blue");
  EXPECT_TRUE(DispCallByName(dict.Get(), u"Exists", {OleVariant(u"list")}).ToBool());

  const OleVariant list = DispGetByName(dict.Get(), u"Item", {OleVariant(u"list")});
  ASSERT_TRUE(list.IsArray());
  EXPECT_EQ(list.AsArray().ElementCount(), 2u);
  EXPECT_EQ(list.AsArray().Get({1}).ToString(), "two");
  const OleVariant keys = DispCallByName(dict.Get(), u"Keys");
  ASSERT_TRUE(keys.IsArray());
  EXPECT_EQ(keys.AsArray().Get({0}).ToString(), "colour");

  try {
    DispCallByName(dict.Get(), u"Add", {OleVariant(u"colour"), OleVariant(1)}); // the key is taken
    ADD_FAILURE() << "a key added twice";
  } catch (const EOleSysError& e) {
    ExpectServersFailure(e, static_cast<HRESULT>(0x800A01C9)); // "This key is already associated ..."
  }
  try {
    DispGetByName(dict.Get(), u"NoSuchMember");
    ADD_FAILURE() << "an unknown name resolved";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), DISP_E_UNKNOWNNAME);
  }
}

TEST(SystemServers, ARegularExpressionLeavesOutOptionalArgumentsAndReturnsCollections) {
  OC_SERVER_OR_SKIP(re, u"VBScript.RegExp");
  DispPutByName(re.Get(), u"Pattern", OleVariant(u"[0-9]+"));
  DispPutByName(re.Get(), u"Global", OleVariant(true));
  EXPECT_TRUE(DispCallByName(re.Get(), u"Test", {OleVariant(u"room 101")}).ToBool());
  const ComPtr<IDispatch> matches =
      DispCallByName(re.Get(), u"Execute", {OleVariant(u"7 and 42")}).ToDispatch();
  ASSERT_TRUE(matches);
  EXPECT_EQ(DispGetByName(matches.Get(), u"Count").ToInt32(), 2);
  const ComPtr<IDispatch> second = DispGetByName(matches.Get(), u"Item", {OleVariant(1)}).ToDispatch();
  EXPECT_EQ(DispGetByName(second.Get(), u"Value").ToString(), "42");
  EXPECT_EQ(DispCallByName(re.Get(), u"Replace", {OleVariant(u"a1b22"), OleVariant(u"#")}).ToString(),
            "a#b#");
}

TEST(SystemServers, TheFileSystemObjectsOptionalArgumentsAndItsFailureForAMissingFile) {
  OC_SERVER_OR_SKIP(fso, u"Scripting.FileSystemObject");
  wchar_t temp[MAX_PATH];
  const DWORD n = ::GetTempPathW(MAX_PATH, temp);
  const std::u16string path = std::u16string(temp, temp + n) + u"officecomp-system-servers.txt";
  // CreateTextFile(FileName, [Overwrite], [Unicode]): both left out.
  ComPtr<IDispatch> out = DispCallByName(fso.Get(), u"CreateTextFile", {OleVariant(path)}).ToDispatch();
  ASSERT_TRUE(out);
  DispCallByName(out.Get(), u"WriteLine", {OleVariant(u"first line")});
  DispCallByName(out.Get(), u"Close");
  EXPECT_TRUE(DispCallByName(fso.Get(), u"FileExists", {OleVariant(path)}).ToBool());
  // OpenTextFile(FileName, [IOMode], [Create], [Format]): EmptyParam for the ones in between.
  ComPtr<IDispatch> in =
      DispCallByName(fso.Get(), u"OpenTextFile", {OleVariant(path), EmptyParam, EmptyParam, EmptyParam})
          .ToDispatch();
  ASSERT_TRUE(in);
  EXPECT_EQ(DispCallByName(in.Get(), u"ReadLine").ToString(), "first line");
  DispCallByName(in.Get(), u"Close");
  DispCallByName(fso.Get(), u"DeleteFile", {OleVariant(path)});
  EXPECT_FALSE(DispCallByName(fso.Get(), u"FileExists", {OleVariant(path)}).ToBool());
  try {
    DispCallByName(fso.Get(), u"GetFile", {OleVariant(path)});
    ADD_FAILURE() << "a missing file was found";
  } catch (const EOleSysError& e) {
    ExpectServersFailure(e, static_cast<HRESULT>(0x800A0035)); // "File not found"
  }
}

TEST(SystemServers, AnXmlDocumentParsesAndAnswersByName) {
  OC_SERVER_OR_SKIP(doc, u"Msxml2.DOMDocument");
  EXPECT_TRUE(
      DispCallByName(doc.Get(), u"loadXML", {OleVariant(u"<sheet name='Totals'><cell>42</cell></sheet>")})
          .ToBool());
  const ComPtr<IDispatch> root = DispGetByName(doc.Get(), u"documentElement").ToDispatch();
  ASSERT_TRUE(root);
  EXPECT_EQ(DispCallByName(root.Get(), u"getAttribute", {OleVariant(u"name")}).ToString(), "Totals");
  const ComPtr<IDispatch> cell =
      DispCallByName(root.Get(), u"selectSingleNode", {OleVariant(u"cell")}).ToDispatch();
  ASSERT_TRUE(cell);
  EXPECT_EQ(DispGetByName(cell.Get(), u"text").ToString(), "42");
  EXPECT_FALSE(DispCallByName(doc.Get(), u"loadXML", {OleVariant(u"<unclosed>")}).ToBool());
}

TEST(SystemServers, TheInstallersFailureCarriesItsDescription) {
  OC_SERVER_OR_SKIP(installer, u"WindowsInstaller.Installer");
  try {
    DispCallByName(installer.Get(), u"OpenDatabase",
                   {OleVariant(u"Z:\\nowhere\\missing.msi"), OleVariant(0)});
    ADD_FAILURE() << "a missing database opened";
  } catch (const EOleException& e) {
    EXPECT_TRUE(FAILED(e.ErrorCode()));
    EXPECT_STRNE(e.what(), "") << "the server's description";
  } catch (const EOleSysError& e) {
    ADD_FAILURE() << "no description: " << e.what();
  }
}

} // namespace
