// The Excel double's call journal: the journal both Office doubles share, under the Excel double's
// names (see officecomp/office/common/CallJournal.h).
#pragma once

#include "officecomp/office/common/CallJournal.h"

namespace officecomp::office::excel {

using office::CallJournal;
using office::CallKind;
using office::CallKindName;
using office::CallRecord;
using office::DiffLines;

} // namespace officecomp::office::excel
