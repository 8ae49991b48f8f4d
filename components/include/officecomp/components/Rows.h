// What a component built from rows includes before its namespace: the families, the life cycle, the
// sink mechanism and the preprocessor helpers the row expansions (officecomp/components/rows/*.h) use.
#pragma once

#include "officecomp/components/DocumentFamilies.h"
#include "officecomp/components/EventSink.h"
#include "officecomp/components/Families.h"
#include "officecomp/components/Lifecycle.h"
#include "officecomp/base/Preprocessor.h"
#include "officecomp/components/rows/EventNames.h"

#include "officecomp/framework/Filer.h"
#include "officecomp/framework/TypeInfo.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>
