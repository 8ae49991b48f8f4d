// TWordDocument, one Word document under an application component: activated, it opens the file its
// DocumentName names through Documents.Open (with the held ReadOnly and both passwords, sent as strings
// even when empty) or, with no name, adds a new document (the four-argument Documents.Add, Word 8's
// two-argument one) and writes the held settings that differ from the new document's into it; it
// delivers the document's events to the assigned handlers and, deactivated, only lets go of the
// document (Word is told nothing). Its rows are in the .def files next to this header; its life cycle
// is the shared one (officecomp/components/Lifecycle.h). Range components take their range from its
// held document.
//
// Failures: every call to Word raises the automation runtime's exceptions unchanged; activation
// without a Parent raises EWordError "'<Name>.Parent' property must be set before activating"; methods
// used while inactive raise EWordError "Cannot perform this operation on an inactive <Name>
// component". A failed activation releases the document and leaves the component inactive (its
// parents stay open). Moving or detaching an active document (AppendTo, Delete, a Parent change) ends
// in the silent EAbort and leaves it where it was. Passwords reach Word only; they are never written to
// a form file nor put into a message.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/WordIds.h"
#include "officecomp/bindings/WordInterfaces.h"
#include "officecomp/components/OpenFamilies.h"
#include "officecomp/components/Rows.h"
#include "officecomp/word/WordApplication.h"
#include "officecomp/word/WordComponent.h"

namespace officecomp::word {

// The handler types of the document's events (TDocumentCloseEvent, TDocumentNewEvent,
// TDocumentOpenEvent) and its sink TWordDocumentEvents, which Word's DocumentEvents connection point
// calls.
#include "officecomp/word/WordDocumentRows.h"
#include "officecomp/components/rows/Handlers.h"

class TWordDocument : public components::RowsBase<TWordDocument> {
public:
  // The base's Close (deactivation) beside the document's three-argument Close (closing it in Word).
  using TWordComponent::Close;
  // Besides IUnknown and IDispatch the sink answers DocumentEvents, whatever the version.
  static bool SinkAnswers(const IID& riid) noexcept;
  // The held document (null while inactive), for the range components below it.
  Word::_Document* WordDocument() const noexcept { return HeldInterface(); }

protected:
  // Opens the named file (the document then keeps its own settings) or adds a new document.
  components::TAcquired<Word::_Document> Acquire(TWordApplication& Application);
  // An active document is neither moved to another application component nor detached from its own:
  // both end in the silent abort, at design time and at run time alike, without a question.
  void DoAppendTo(TWordComponent* Component) override;
  void DoDelete() override;
  // So a refused AppendTo leaves it where it was, still closed with its parent.
  bool DoRefusesMoves() const override { return true; }

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::word
