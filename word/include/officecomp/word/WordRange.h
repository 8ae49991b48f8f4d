// TWordRange, a span of a document's main text under a document component: activated, it takes the
// document's whole content, narrows it to the held start, then the held end, and when a text is held
// writes it into the range, then the held character formatting that differs from Word's. Deactivated,
// it only lets go of the range (the text stays in the document). It has no events. Its rows are in the
// .def files next to this header; its life cycle is the shared one (officecomp/components/Lifecycle.h).
//
// Failures: every call to Word raises the automation runtime's exceptions unchanged; activation
// without a Parent raises EWordError "'<Name>.Parent' property must be set before activating"; methods
// used while inactive raise EWordError "Cannot perform this operation on an inactive <Name>
// component". A failed activation releases the range and leaves the component inactive (its parents
// stay open; text written before the failure stays in the document). Moving or detaching an active
// range ends in the silent EAbort and leaves it where it was.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
#include "officecomp/bindings/WordInterfaces.h"
#include "officecomp/components/OpenFamilies.h"
#include "officecomp/components/Rows.h"
#include "officecomp/word/WordComponent.h"
#include "officecomp/word/WordDocument.h"

namespace officecomp::word {

#include "officecomp/word/WordRangeRows.h"
#include "officecomp/components/rows/Handlers.h"

class TWordRange : public components::RowsBase<TWordRange> {
public:
  // The base's Delete (detaching the component) beside the range's two-argument Delete (deleting text).
  using TWordComponent::Delete;

protected:
  // The document's content narrowed to the held start and end; it receives the held text and
  // formatting (the activation rows) only when a text is held.
  components::TAcquired<Word::WordRange> Acquire(TWordDocument& Document);
  // An active range is neither moved to another document component nor detached from its own: both
  // end in the silent abort, without a question.
  void DoAppendTo(TWordComponent* Component) override;
  void DoDelete() override;
  // So a refused AppendTo leaves it where it was, still closed with its parent.
  bool DoRefusesMoves() const override { return true; }

#include "officecomp/components/rows/Members.h"
};

} // namespace officecomp::word
