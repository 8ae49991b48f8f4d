// The Word side's property editors and the tables of its constant-list editors.
#include "officecomp/design/word/WordEditors.h"

namespace officecomp::word::design {

// ---- TDocumentNameProperty --------------------------------------------------------------------------

void TDocumentNameProperty::Edit() {
  EditFileName(*this, Filter);
}

TPropertyAttributes TDocumentNameProperty::GetAttributes() {
  return {paDialog, paRevertable};
}

// ---- The constant lists -----------------------------------------------------------------------------

#define OC_CONSTANT_LISTS "officecomp/design/word/WdConstantLists.def"
#include "officecomp/designer/rows/DefineConstantLists.h"

} // namespace officecomp::word::design
