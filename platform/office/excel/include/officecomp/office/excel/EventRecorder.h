// EventRecorder for tests against the Excel double: the recorder both Office doubles share, under the
// Excel double's names (see officecomp/office/common/EventRecorder.h).
#pragma once

#include "officecomp/office/common/EventRecorder.h"

namespace officecomp::office::excel::testkit {

using office::testkit::EventRecorder;

} // namespace officecomp::office::excel::testkit
