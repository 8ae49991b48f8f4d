// Error info, CheckAutoResult and the safe-call conversion: exact classes, codes and messages.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "TestObjects.h"

using namespace officecomp;
using namespace officecomp::testing;

namespace {

// Checks how failed HRESULTs become C++ exceptions and how exceptions thrown in a safe-call body
// become HRESULTs again. The pending error info links the two directions: SetErrorInfo or SafeCall
// leaves it, and CheckAutoResult, SafeCallCheck or GetErrorInfo takes it, so the order of calls
// decides which exception class and text appear. With a description CheckAutoResult raises
// EOleException; without one it raises EOleSysError with a text derived from the code. The last
// test drives a dispatch object that fails silently, to show that a call does not pick up info
// left before it.
class ErrorInfoTest : public RuntimeTest {};

TEST_F(ErrorInfoTest, FailureWithoutErrorInfoRaisesTheSystemErrorWithTheStandardText) {
  // The last code has no text of its own, so its message is built from the code as eight hex
  // digits.
  const std::pair<HRESULT, const char*> rows[] = {
      {E_FAIL, "Unspecified error"},
      {E_NOINTERFACE, "Interface not supported"},
      {REGDB_E_CLASSNOTREG, "Class not registered"},
      {DISP_E_MEMBERNOTFOUND, "Member not found"},
      {RPC_S_SERVER_UNAVAILABLE, "The RPC server is unavailable"},
      {E_ACCESSDENIED, "Access is denied"},
      {DISP_E_TYPEMISMATCH, "Type mismatch"},
      {CO_E_CLASSSTRING, "Invalid class string"},
      {RPC_S_CALL_FAILED, "The remote procedure call failed"},
      {RPC_E_SERVER_DIED_DNE, "The callee (server [not server application]) is not available and disappeared; all "
                              "connections are invalid. The call did not execute"},
      {DISP_E_PARAMNOTOPTIONAL, "Parameter not optional"},
      {static_cast<HRESULT>(0x80041234), "Unknown error 0x80041234"},
  };
  for (const auto& [code, text] : rows) {
    // A normal return fails the row, and so does EOleException, which would mean a description was
    // found although none was set. Code and text are compared in the EOleSysError handler.
    try {
      CheckAutoResult(code);
      ADD_FAILURE() << text;
    } catch (const EOleException&) {
      ADD_FAILURE() << "no description was supplied: " << text;
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.ErrorCode(), code);
      EXPECT_EQ(e.Message(), text);
    }
  }
}

// A code beyond the standard table: the system's message for it on the system's runtime (the system
// knows the Win32 codes), "Unknown error" on the portable one; the code itself unchanged either way.
TEST_F(ErrorInfoTest, ACodeBeyondTheTableHasTheSystemsMessageOnTheSystemsRuntime) {
  // The HRESULT form of Win32 error 2: the failure bit, facility 7 and the code in the low 16
  // bits.
  const HRESULT fileNotFound = static_cast<HRESULT>(0x80070002);
  try {
    CheckAutoResult(fileNotFound);
    ADD_FAILURE() << "nothing raised";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), fileNotFound);
#if OFFICECOMP_AUTOMATION_WINDOWS
    wchar_t text[512];
    // Returns the length without the terminator, or 0 on failure. IGNORE_INSERTS leaves sequences
    // such as %1 as they are, because no arguments are passed for them.
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               static_cast<DWORD>(fileNotFound), 0, text, 512, nullptr);
    // System messages end in a line break, which the exception's text does not have. n is tested
    // first because at 0 the unsigned n - 1 would wrap to a huge index.
    while (n && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L' '))
      --n;
    ASSERT_GT(n, 0u) << "the system has no message for 0x80070002";
    EXPECT_EQ(e.Message(), WideToString(std::u16string(text, text + n)));
#else
    EXPECT_EQ(e.Message(), "Unknown error 0x80070002");
#endif
  }
}

TEST_F(ErrorInfoTest, FailureWithErrorInfoRaisesTheAutomationExceptionWithTheDescription) {
  SetErrorInfo(u"Workbook is read-only", u"Excel");
  try {
    // The code alone would read "Access is denied"; the description replaces that text while the
    // code stays.
    CheckAutoResult(E_ACCESSDENIED);
    ADD_FAILURE();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), E_ACCESSDENIED);
    EXPECT_EQ(e.Message(), "Workbook is read-only");
    EXPECT_EQ(e.Source(), "Excel");
  }
  // the info was taken: the next failure has none
  EXPECT_THROW(
      try { CheckAutoResult(E_FAIL); } catch (const EOleException&) { FAIL() << "stale error info"; },
      EOleSysError);
  // an empty description counts as no description
  SetErrorInfo(u"", u"Excel");
  // The source "Excel" is set but does not count by itself: the text falls back to the one for the
  // code.
  try {
    CheckAutoResult(E_FAIL);
  } catch (const EOleException&) {
    ADD_FAILURE();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.Message(), "Unspecified error");
  }
}

TEST_F(ErrorInfoTest, SuccessReturnsAndDropsStaleInfo) {
  SetErrorInfo(u"left over");
  EXPECT_NO_THROW(CheckAutoResult(S_OK));
  // S_FALSE is 1, a success code, so a check for nonzero instead of for the failure bit would
  // raise here.
  EXPECT_NO_THROW(OleCheck(S_FALSE));
  EXPECT_FALSE(GetErrorInfo());
}

TEST_F(ErrorInfoTest, ReadingErrorInfoClearsIt) {
  SetErrorInfo(u"once");
  // The first read hands the info to an owning pointer, so it stays readable after the pending
  // slot is empty.
  ComPtr<IErrorInfo> info = GetErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(ErrorInfoDescription(info.Get()), u"once");
  EXPECT_FALSE(GetErrorInfo());
}

// ---- Safe-call conversion ---------------------------------------------------------------------

struct SafeCallRow {
  const char* Name;
  std::function<void()> Body;
  // What SafeCall must return for Body, which may differ from the code the exception carried.
  HRESULT Code;
  const char* Description; // nullptr: no error info expected
};

TEST_F(ErrorInfoTest, SafeCallTurnsExceptionsIntoResultsWithErrorInfo) {
  // An exception that carries a failure code keeps it; a success code is replaced by E_UNEXPECTED,
  // but only after the text is made. EOleSysError(S_FALSE) therefore returns E_UNEXPECTED with the
  // text "Unknown error 0x00000001". 0x00040001 has its top bit clear, so it is a success code
  // too.
  const SafeCallRow rows[] = {
      {"success", [] {}, S_OK, nullptr},
      {"framework exception", [] { throw Exception("Sheet not found"); }, E_UNEXPECTED, "Sheet not found"},
      {"std exception", [] { throw std::runtime_error("boom"); }, E_UNEXPECTED, "boom"},
      {"system error keeps its code", [] { throw EOleSysError(E_ACCESSDENIED); }, E_ACCESSDENIED,
       "Access is denied"},
      {"automation exception keeps its code", [] { throw EOleException("Locked", E_FAIL, "Srv"); }, E_FAIL,
       "Locked"},
      {"out of memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, "Out of memory"},
      // what raised never reads as success
      {"system error with S_OK", [] { throw EOleSysError("Done?", S_OK); }, E_UNEXPECTED, "Done?"},
      {"system error with S_FALSE", [] { throw EOleSysError(S_FALSE); }, E_UNEXPECTED,
       "Unknown error 0x00000001"},
      {"automation exception with 0", [] { throw EOleException("Fine", 0); }, E_UNEXPECTED, "Fine"},
      {"automation exception with a success code", [] { throw EOleException("Info", 0x00040001); },
       E_UNEXPECTED, "Info"},
      {"anything else", [] { throw 42; }, E_UNEXPECTED, "Exception in safecall method"},
  };
  for (const SafeCallRow& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(SafeCall(row.Body), row.Code);
    // Taking the info here also clears it, so no row can pass on what an earlier one left.
    ComPtr<IErrorInfo> info = GetErrorInfo();
    if (!row.Description) {
      EXPECT_FALSE(info);
      continue;
    }
    ASSERT_TRUE(info);
    EXPECT_EQ(WideToString(ErrorInfoDescription(info.Get())), row.Description);
  }
  EXPECT_EQ(SafeCall([] { return S_FALSE; }), S_FALSE); // an HRESULT body is passed through
}

TEST_F(ErrorInfoTest, CallingSideRaisesTheSafecallException) {
  EXPECT_NO_THROW(SafeCallCheck(SafeCall([] {})));
  try {
    // SafeCall turns the exception into E_UNEXPECTED plus error info, and SafeCallCheck rebuilds
    // the message from that info.
    SafeCallCheck(SafeCall([] { throw Exception("Cannot open file"); }));
    ADD_FAILURE();
  } catch (const ESafecallException& e) {
    EXPECT_EQ(e.ErrorCode(), E_UNEXPECTED);
    EXPECT_EQ(e.Message(), "Cannot open file");
  }
  try {
    // The check above took its info, so only the code is left and the fixed text is used.
    SafeCallCheck(E_UNEXPECTED); // no error info left by the method
    ADD_FAILURE();
  } catch (const ESafecallException& e) {
    EXPECT_EQ(e.Message(), "Exception in safecall method");
  }
  // CheckAutoResult sees the same failure as the automation exception with the description
  try {
    CheckAutoResult(SafeCall([] { throw Exception("Bad range"); }));
    ADD_FAILURE();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), E_UNEXPECTED);
    EXPECT_EQ(e.Message(), "Bad range");
  }
}

} // namespace

namespace {

// An object whose members fail without error info of their own: E_FAIL from Invoke, and from
// GetIDsOfNames for every name but "Member".
class TSilentFailure : public TDispatchObject<IDispatch> {
public:
  // Paired with the decrement in the destructor, so an instance that is never released leaves the
  // count too high.
  TSilentFailure() { ++LiveObjects(); }
  ~TSilentFailure() override { --LiveObjects(); }
  HRESULT OFFICECOMP_STDCALL GetIDsOfNames(const IID&, OleNameList names, std::uint32_t, LCID,
                                           DISPID* ids) override {
    // Only the first name is looked at. "Member" resolves to 7, so a caller that looks it up gets
    // past the lookup and fails in Invoke.
    if (OleNameText(names[0]) != std::u16string_view(u"Member")) return E_FAIL;
    *ids = 7;
    return S_OK;
  }
  HRESULT OFFICECOMP_STDCALL Invoke(DISPID, const IID&, LCID, std::uint16_t, DISPPARAMS*, VARIANT*,
                                    EXCEPINFO*, std::uint32_t*) override {
    return E_FAIL;
  }
};

TEST_F(ErrorInfoTest, AFailureCarriesItsOwnCallsErrorInfoOrNoneNeverOlderInfo) {
  ComPtr<IDispatch> obj(new TSilentFailure);
  static const char16_t MemberName[] = u"Member";
  const TDispMember member{MemberName, 0};
  // DispCall fails in Invoke and DispGetIDOfName in the name lookup. InvokeMember returns its
  // HRESULT, so CheckAutoResult has to turn it into an exception.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"DispCall", [&] { DispCall(obj.Get(), 7); }},
      {"DispGetIDOfName", [&] { DispGetIDOfName(obj.Get(), u"Other"); }},
      {"InvokeMember",
       [&] {
         OleVariant result;
         CheckAutoResult(InvokeMember(obj.Get(), &IID_IDispatch, member, DISPATCH_METHOD, 0, {}, &result));
       }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    // left by an earlier failure that nobody read (a sink that reported a handler's exception, say)
    SetErrorInfo(u"A handler raised long ago", u"Elsewhere");
    // If the older info survived into the call, EOleException would arrive with the handler's text
    // instead of the system error.
    try {
      call();
      ADD_FAILURE() << "no failure";
    } catch (const EOleException& e) {
      ADD_FAILURE() << "carries unrelated info: " << e.Message();
    } catch (const EOleSysError& e) {
      EXPECT_EQ(e.ErrorCode(), E_FAIL);
      EXPECT_EQ(e.Message(), "Unspecified error");
    }
    // The older info must be gone as well, not merely ignored, or the next failure would report
    // it.
    EXPECT_FALSE(GetErrorInfo());
  }
}

} // namespace
