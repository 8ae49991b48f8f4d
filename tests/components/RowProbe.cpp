// A component whose rows are chosen by PROBE_CASE (ProbeRows.def), compiled by the row-check tests
// only: every case but 0 must fail to build with a message naming its row and the wrong column.
#include "Widget.h"

namespace officecomp::components::test {

#define OC_COMPONENT TProbe
#define OC_BASE TTestComponent
#define OC_INTERFACE IWidget
#define OC_PROPERTIES "ProbeRows.def"
#define OC_METHODS "ProbeRows.def"
#include "officecomp/components/rows/Handlers.h"

class TProbe : public RowsBase<TProbe> {
protected:
  TAcquired<IWidget> Acquire() { return {}; }

#include "officecomp/components/rows/Members.h"
};

#define OC_COMPONENT TProbe
#define OC_BASE TTestComponent
#define OC_INTERFACE IWidget
#define OC_PROPERTIES "ProbeRows.def"
#define OC_METHODS "ProbeRows.def"
#define OC_MEMBER_VERSIONS TWidgetVersions
#include "officecomp/components/rows/Define.h"

} // namespace officecomp::components::test
