// The main text of a document of the Word double: UTF-16 text that always ends with the paragraph mark
// Word keeps at the end of every document, character formatting as runs over it, and the ranges over
// it, which follow edits as Word's Range objects do.
//
// Positions count UTF-16 code units from 0; a range (Start, End) covers the characters Start..End-1.
// The rules are Word's: a position beyond the end of the story is taken as the end; a negative one is
// refused with "Value out of range"; setting Start beyond End moves End to Start, setting End before
// Start moves Start to End. Writing text never removes the final paragraph mark: text written over it,
// or at the very end, goes in before it. Nothing here raises.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "officecomp/automation/OleVariant.h"
#include "officecomp/office/word/model/CharacterFormat.h"
#include "officecomp/office/word/model/WordStatus.h"

namespace officecomp::office::word::model {

inline constexpr char16_t ParagraphMark = u'\r';

// A range's positions, always 0 <= Start <= End <= the story length while the text tracks it.
struct TextSpan {
  std::int32_t Start = 0;
  std::int32_t End = 0;
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// A stretch of text of one format.
struct TextRun {
  std::u16string Text;
  CharFormat Format;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Word's WdCharacterCase values that Range.Case reads and writes.
enum WordCase : std::int32_t {
  wdNextCase = -1,
  wdLowerCase = 0,
  wdUpperCase = 1,
  wdTitleWord = 2,
  wdTitleSentence = 4,
  wdToggleCase = 5,
  wdHalfWidth = 6,
  wdFullWidth = 7,
  wdKatakana = 8,
  wdHiragana = 9,
};

class DocumentText {
public:
  // The largest story this model keeps.
  static constexpr std::int32_t MaxStoryLength = 0x3FFFFFFF;

  // A new document's text: the paragraph mark alone, in the given format.
  explicit DocumentText(const CharFormat& format = {});
  // Text read from a file. False (and the text unchanged) when the runs are empty, do not end with
  // the paragraph mark or are too long; adjacent runs of the same format are joined.
  bool Assign(std::vector<TextRun> runs);

  const std::u16string& Text() const noexcept { return FText; }
  std::int32_t StoryLength() const noexcept { return static_cast<std::int32_t>(FText.size()); }
  // The runs, joined where their formats are equal; never empty.
  std::vector<TextRun> Runs() const;
  // Counts every change of text or format, so that a document can tell whether it is saved.
  std::uint64_t Revision() const noexcept { return FRevision; }

  // ---- Ranges ----

  // A new tracked range: Document.Content (the whole story) and Document.Range(Start, End), where an
  // absent position is 0 for Start and the end of the story for End. A negative position gives
  // "Value out of range" and no range; Start beyond End makes the range empty at End.
  std::shared_ptr<TextSpan> Content();
  std::shared_ptr<TextSpan> Range(std::optional<std::int32_t> start, std::optional<std::int32_t> end,
                                  WordStatus& status);
  // A tracked copy of a span (Range.Duplicate, a range handed out by a method).
  std::shared_ptr<TextSpan> Track(const TextSpan& span);
  // Ranges this text still adjusts (those whose last owner has not let go).
  std::size_t TrackedRanges() const;

  // Range.Start, Range.End and Range.SetRange with Word's rules (see the head of this file).
  WordStatus SetStart(TextSpan& span, std::int32_t start) const;
  WordStatus SetEnd(TextSpan& span, std::int32_t end) const;
  WordStatus SetRange(TextSpan& span, std::int32_t start, std::int32_t end) const;

  // ---- Text ----

  // Range.Text: the characters of the span ("" for an empty span).
  std::u16string TextOf(const TextSpan& span) const;
  // Range.Text = text: replaces the characters of the span; the span then covers the new text, other
  // tracked ranges move with the text around them. New text takes the format of the first character it
  // replaces, or when it replaces nothing that of the character before it (of the first character at
  // the start of the story). "Value out of range" when the story would grow beyond MaxStoryLength.
  WordStatus SetText(TextSpan& span, std::u16string_view text);
  // Range.InsertBefore and Range.InsertAfter: the text goes in at the start (the end) of the span,
  // which then covers it as well; at the very end of the story it goes in before the final mark.
  WordStatus InsertBefore(TextSpan& span, std::u16string_view text);
  WordStatus InsertAfter(TextSpan& span, std::u16string_view text);

  // ---- Formatting ----

  // A format attribute of the span as the Range and Font members read it: the value all its characters
  // share, or MixedValue when they differ. An empty span reads the format of the character before it
  // (of the first character at the start of the story), which new text there would take.
  OleVariant Format(const TextSpan& span, FormatAttr attr) const;
  // Writes an attribute to every character of the span (nothing for an empty span). wdToggle on a
  // tri-state attribute sets it to false when it reads true for the span, else to true. Failures as
  // CoerceAttr reports them leave the text unchanged.
  WordStatus SetFormat(const TextSpan& span, FormatAttr attr, const OleVariant& value);
  // The format of one character (the last one for a position at or beyond the end).
  const CharFormat& FormatAt(std::int32_t position) const;

  // Range.Case: wdUpperCase when every cased letter is upper case, wdLowerCase when every one is lower
  // case (and for text without cased letters), wdTitleSentence when only the first letter of each
  // sentence is upper case, wdTitleWord when the first letter of each word is, wdUndefined otherwise.
  // One capitalised word reads wdTitleSentence.
  std::int32_t Case(const TextSpan& span) const;
  // Range.Case = value: rewrites the letters of the span (the length stays). wdNextCase goes from lower
  // to upper, from upper to title case of words, else to lower; half and full width convert ASCII
  // to and from the full-width forms, katakana and hiragana convert between the two kana. Letters are
  // those of ASCII and Latin-1. Another value gives "Value out of range".
  WordStatus SetCase(const TextSpan& span, std::int32_t value);

private:
  struct Run {
    std::int32_t Length;
    CharFormat Format;
  };

  TextSpan Clamped(const TextSpan& span) const noexcept;
  std::size_t SplitAt(std::int32_t position); // the index of the run that begins at position
  void Join();
  void Adjust(const TextSpan* edited, std::int32_t from, std::int32_t to, std::int32_t inserted);

  std::u16string FText;
  std::vector<Run> FRuns;
  std::vector<std::weak_ptr<TextSpan>> FTracked;
  std::uint64_t FRevision = 0;
};

} // namespace officecomp::office::word::model
