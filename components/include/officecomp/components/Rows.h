// What a component built from rows includes before its class: the families, the sink mechanism and the
// preprocessor helpers the row expansions (officecomp/components/rows/*.h) use.
#pragma once

#include "officecomp/components/EventSink.h"
#include "officecomp/components/Families.h"
#include "officecomp/components/Preprocessor.h"

#include <span>
