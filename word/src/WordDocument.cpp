// TWordDocument: its rows expanded through the shared row expansions, then what is its own: opening or
// adding the document, the event interface its sink answers, and refusing to move while active.
#include "officecomp/word/WordDocument.h"

#include "WordInterfaceVersions.h"
#include "WordRules.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/base/Exception.h"

namespace officecomp::word {

#include "officecomp/word/WordDocumentRows.h"
#define OC_RULES ::officecomp::word::rule
#include "officecomp/components/rows/Define.h"

bool TWordDocument::SinkAnswers(const IID& riid) noexcept {
  return IsEqualGUID(riid, Word::DIID_DocumentEvents);
}

components::TAcquired<Word::_Document> TWordDocument::Acquire(TWordApplication& Application) {
  const ComPtr<Word::Documents> Documents = Application.GetWordDocuments();
  Word::_Document* Raw = nullptr;
  if (FHeld.DocumentName.Value.empty()) {
    if (WordMajorVersion() > 8) {
      CheckAutoResult(Documents->Add(EmptyParam, EmptyParam, EmptyParam, EmptyParam, &Raw));
      return {ComPtr<Word::_Document>::Attach(Raw), true};
    }
    // Word 8's Add takes the template and whether it is one; the typed member is the four-argument form
    // of later versions, so this call goes by name with the two.
    const OleVariant Added = DispCallByName(Documents.Get(), u"Add", {EmptyParam, EmptyParam});
    return {IntfCast<Word::_Document>(Added.ToDispatch()), true};
  }
  // Word's order: FileName, ConfirmConversions, ReadOnly, AddToRecentFiles, PasswordDocument,
  // PasswordTemplate, Revert, WritePasswordDocument, then the rest left out. Both passwords go as
  // strings, also when empty. An opened document keeps its own settings.
  const OleVariant Empty = EmptyParam;
  CheckAutoResult(Documents->Open(OleVariant(FHeld.DocumentName.Value), Empty,
                                  OleVariant::FromBool(FHeld.ReadOnly.Value != 0 ? WordTrue : WordFalse),
                                  Empty, OleVariant(FHeld.Password.Value), Empty, Empty,
                                  OleVariant(FHeld.WritePassword.Value), Empty, Empty, Empty, Empty, &Raw));
  return {ComPtr<Word::_Document>::Attach(Raw), false};
}

void TWordDocument::DoAppendTo(TWordComponent*) {
  Abort();
}

void TWordDocument::DoDelete() {
  Abort();
}

} // namespace officecomp::word
