// The typed members of the rows in ExcelChart.def ExcelWindow.def: dispatch calls (see ExcelMembers.h).
#include "ExcelMembers.h"
#include "ExcelMembersBegin.def"

#include "officecomp/bindings/ExcelChart.def"
#include "officecomp/bindings/ExcelWindow.def"

#include "ExcelMembersEnd.def"
