// The Word side's design-time registration: the three Word components on the palette page "Word",
// the property editors of their published properties and their property categories. The designer
// calls Register once when it loads the package (LoadPackage); it has no effect at run time.
#pragma once

#include "officecomp/designer/Registry.h"

namespace officecomp::word::design {

// One RegisterComponents, then the RegisterPropertyEditor calls, then the RegisterPropertiesInCategory
// calls, each table in its order, on the current design registry.
void Register();

// A package of the Word side alone.
const TDesignPackage& WordDesignPackage();

} // namespace officecomp::word::design
