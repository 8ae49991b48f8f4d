// TWordRange: its rows expanded through the shared row expansions, then what is its own: taking the
// document's content narrowed to the held positions, and refusing to move while active.
#include "officecomp/word/WordRange.h"

#include "WordInterfaceVersions.h"
#include "WordRules.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/base/Exception.h"

namespace officecomp::word {

#include "officecomp/word/WordRangeRows.h"
#define OC_RULES ::officecomp::word::rule
#include "officecomp/components/rows/Define.h"

namespace {
// Writes a held position into the range when Word reports another one.
void Narrow(Word::WordRange* Range, HRESULT (Word::WordRange::*Get)(std::int32_t*),
            HRESULT (Word::WordRange::*Put)(std::int32_t), std::int32_t Held) {
  std::int32_t Live = 0;
  CheckAutoResult((Range->*Get)(&Live));
  if (Live != Held) CheckAutoResult((Range->*Put)(Held));
}
} // namespace

components::TAcquired<Word::WordRange> TWordRange::Acquire(TWordDocument& Document) {
  ComPtr<Word::WordRange> Content;
  CheckAutoResult(Document.WordDocument()->get_Content(Content.ReleaseAndGetAddressOf()));
  // The whole main text, narrowed: the start first, then the end (each written only where Word's
  // differs). The text and its formatting follow only when a text is held.
  Narrow(Content.Get(), &Word::WordRange::get_Start, &Word::WordRange::put_Start, FHeld.RangeStart.Value);
  Narrow(Content.Get(), &Word::WordRange::get_End, &Word::WordRange::put_End, FHeld.RangeEnd.Value);
  return {Content, !FHeld.Text.Value.empty()};
}

void TWordRange::DoAppendTo(TWordComponent*) {
  Abort();
}

void TWordRange::DoDelete() {
  Abort();
}

} // namespace officecomp::word
