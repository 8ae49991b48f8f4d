// The typed members of the rows in ExcelApplication.def: dispatch calls (see ExcelMembers.h).
#include "ExcelMembers.h"
#include "ExcelMembersBegin.def"

#include "officecomp/bindings/ExcelApplication.def"

#include "ExcelMembersEnd.def"
