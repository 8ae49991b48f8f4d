// The silent abort.
#include "officecomp/base/Exception.h"

namespace officecomp {

void Abort() {
  throw EAbort();
}

} // namespace officecomp
