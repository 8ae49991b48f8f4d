// The call journal of the Office doubles: every call that reached a live object of one server, in
// order, with the object's path, the member, the kind of access, the arguments and the locale (where
// the member takes one), and its result.
// Tests compare it with an expected list of lines and get a readable diff. Nothing here raises except
// on memory exhaustion and for an argument position past the arguments (ArgText).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"

namespace officecomp::office {

enum class CallKind { Get, Put, Method };

// "get", "put", "method".
std::string_view CallKindName(CallKind kind) noexcept;

// One call. Object paths: "Application", "Workbooks", "Book1", "Book1!Worksheets", "Book1!Sheet1",
// "Book1!Sheet1!A1:B2", "Book1!Window1", "Book1!Sheet1!Hyperlinks", ...
// A record keeps what the call was, not its text: the text forms are made when a test asks for them.
struct CallRecord {
  std::string Object;
  // The member's name as the double's member tables spell it. The text is static (the tables live as
  // long as the program); a record made elsewhere must name a member the same way.
  std::string_view Member;
  CallKind Kind = CallKind::Get;
  // In declared order; a put has its index arguments first and the new value last. By-reference values
  // are kept as the values they referred to; interface values are kept as null VT_DISPATCH (the journal
  // holds no reference) and named in their texts.
  std::vector<OleVariant> Args;
  std::optional<LCID> Locale; // absent when the member takes no locale
  HRESULT Result = S_OK;

  // Keeps an argument, shown as "EmptyParam" when it is the omitted-argument marker and as
  // OleVariant::DebugString() otherwise.
  void AddArg(OleVariant value) { Args.push_back(std::move(value)); }
  // Keeps an argument with the text it is shown by, fixed now: "VT_DISPATCH:<Book1!Sheet1>" (or
  // "VT_DISPATCH:<object>" for a foreign one) for an interface, whose object may be renamed or gone by
  // the time the text is asked for.
  void AddArg(OleVariant value, std::string text);

  // Each argument as text, as AddArg describes; ArgText raises std::out_of_range for i >= Args.size().
  std::vector<std::string> ArgTexts() const;
  std::string ArgText(std::size_t i) const;

  // "Application.Visible put(VT_BOOL:-1) lcid=0", "Application.Quit method", a failure adds
  // " -> 0x80020003". Arguments appear in parentheses when there are any.
  std::string ToString() const;
  // Only "Object.Member kind".
  std::string Call() const;

private:
  // The texts AddArg fixed, by argument position, in order of position.
  std::vector<std::pair<std::size_t, std::string>> FFixedTexts;
};

class CallJournal {
public:
  void Append(CallRecord record) { FEntries.push_back(std::move(record)); }
  // A new, empty entry at the end, to be filled in place.
  CallRecord& Add() { return FEntries.emplace_back(); }
  void Clear() noexcept {
    FEntries.clear();
    ++FGeneration;
  }
  // Changes with every Clear (so a call in progress knows its entry is gone).
  std::uint64_t Generation() const noexcept { return FGeneration; }
  std::size_t Size() const noexcept { return FEntries.size(); }
  bool Empty() const noexcept { return FEntries.empty(); }
  const std::vector<CallRecord>& Entries() const noexcept { return FEntries; }
  CallRecord& operator[](std::size_t i) { return FEntries[i]; }
  const CallRecord& operator[](std::size_t i) const { return FEntries[i]; }

  // Every entry's ToString(), or only "Object.Member kind" with callsOnly.
  std::vector<std::string> Lines(bool callsOnly = false) const;
  // The lines of the entries on one object (exact path) only.
  std::vector<std::string> LinesFor(std::string_view object, bool callsOnly = false) const;
  // The lines of one kind of call only (the puts, say), on every object or on one.
  std::vector<std::string> LinesOf(CallKind kind, bool callsOnly = false) const;
  std::vector<std::string> LinesFor(std::string_view object, CallKind kind, bool callsOnly = false) const;

  // Empty when the lines equal `expected`; otherwise a diff, one line each: "  line" in both,
  // "- line" expected but missing, "+ line" made but not expected. callsOnly compares "Object.Member
  // kind" only.
  std::string Diff(const std::vector<std::string>& expected, bool callsOnly = false) const;
  bool Matches(const std::vector<std::string>& expected, bool callsOnly = false) const {
    return Diff(expected, callsOnly).empty();
  }

private:
  std::vector<CallRecord> FEntries;
  std::uint64_t FGeneration = 0;
};

// The diff that CallJournal::Diff prints, for any two lists of lines (empty when equal).
std::string DiffLines(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

} // namespace officecomp::office
