// A component whose rows are chosen by PROBE_CASE (ProbeRows.def), compiled by the row-check tests
// only: every case but 0 must fail to build with a message naming its row.
#include "Widget.h"

namespace officecomp::components::test {

#define OC_COMPONENT TProbe
#define OC_PROPERTIES "ProbeRows.def"
#define OC_METHODS "ProbeRows.def"

class TProbe : public TTestComponent {
public:
  using TTestComponent::TTestComponent;

protected:
  bool DoGetActive() const override { return false; }
  void DoCreateHandle() override {}
  void DoFreeHandle() override {}

private:
  IWidget* RowInterface() const noexcept { return nullptr; }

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
