// The library's design-time package: what the designer loads to get both sides. Loading it
// (LoadPackage) calls the Excel side's Register, then the Word side's, each once, on the current
// design registry; unloading it takes back everything both registered. The two sides' editors of the
// same class names (TParentProperty, the checked editors) stay distinct classes: a form holding Excel
// and Word components gets each side's editors for that side's components.
#pragma once

#include "officecomp/designer/Registry.h"

namespace officecomp::design {

const TDesignPackage& OfficecompDesignPackage();

} // namespace officecomp::design
