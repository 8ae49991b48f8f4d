// The VBA editor library's default interfaces of its creatable classes, each identified by its
// interface identifier, so that every Vbide creator returns its own type. Members are added as they are
// needed.
#pragma once

#include "officecomp/bindings/DispInterface.h"
#include "officecomp/bindings/VbideIds.h"

namespace officecomp::Vbide {

using _Windows = TDispInterface<IID__Windows>;
using _LinkedWindows = TDispInterface<IID__LinkedWindows>;
using _ReferencesEvents = TDispInterface<IID__ReferencesEvents>;
using _CommandBarControlEvents = TDispInterface<IID__CommandBarControlEvents>;
using _ProjectTemplate = TDispInterface<IID__ProjectTemplate>;
using _VBProject = TDispInterface<IID__VBProject>;
using _VBProjects = TDispInterface<IID__VBProjects>;
using _Components = TDispInterface<IID__Components>;
using _VBComponents = TDispInterface<IID__VBComponents>;
using _Component = TDispInterface<IID__Component>;
using _VBComponent = TDispInterface<IID__VBComponent>;
using _Properties = TDispInterface<IID__Properties>;
using _AddIns = TDispInterface<IID__AddIns>;
using _CodeModule = TDispInterface<IID__CodeModule>;
using _CodePanes = TDispInterface<IID__CodePanes>;
using _CodePane = TDispInterface<IID__CodePane>;
using _References = TDispInterface<IID__References>;

} // namespace officecomp::Vbide
