// TComInitializer on the portable runtime, which needs no initialisation.
#include "officecomp/automation/ComInit.h"

namespace officecomp {

TComInitializer::TComInitializer() = default;
TComInitializer::~TComInitializer() = default;

} // namespace officecomp
