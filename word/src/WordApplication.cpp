// TWordApplication: its rows expanded through the shared row expansions, then what is its own: how Word
// is created and told to quit, the event interface its sink answers by Word's version, and Word's quit
// event closing the component.
#include "officecomp/word/WordApplication.h"

#include "WordInterfaceVersions.h"
#include "WordVersion.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/bindings/WordCreators.h"

#include <exception>
#include <string_view>

namespace officecomp::word {

// Word's quit event closes the component once its handler has run (unless the handler destroyed it).
#define OC_EVENT_WRAP(Name, Call) AroundEvent(#Name, [&] { return Call; })

#include "officecomp/word/WordApplicationRows.h"
#include "officecomp/components/rows/Define.h"

bool TWordApplication::SinkAnswers(const IID& riid) noexcept {
  const std::int32_t Version = WordMajorVersion();
  return (Version > 8 && IsEqualGUID(riid, Word::DIID_ApplicationEvents2)) ||
         (Version == 8 && IsEqualGUID(riid, Word::DIID_ApplicationEvents));
}

components::TAcquired<Word::_Application> TWordApplication::Acquire() {
  ComPtr<Word::_Application> Created = Word::CoWordApplication::Create();
  ReadWordMajorVersion(Created.Get());
  return {Created, true};
}

void TWordApplication::Quit(Word::_Application* Live) {
  CheckAutoResult(Live->Quit(OleVariant::FromBool(WordFalse), EmptyParam, EmptyParam));
}

HRESULT TWordApplication::QuitEvent(HRESULT (*Deliver)(void*), void* Call) {
  TAliveCheck Alive(*this);
  // Word is going: the component deactivates itself (its active documents and ranges first), also when
  // the handler raised; the handler's exception then goes on to the sink, which hands it to the hook.
  HRESULT Result = S_OK;
  std::exception_ptr HandlerFailure;
  try {
    Result = Deliver(Call);
  } catch (...) {
    HandlerFailure = std::current_exception();
  }
  if (Alive) {
    try {
      Close();
    } catch (...) {
      if (!HandlerFailure) throw;
      components::detail::ReportCurrentException(); // the handler's goes on
    }
  }
  if (HandlerFailure) std::rethrow_exception(HandlerFailure);
  return Result;
}

} // namespace officecomp::word
