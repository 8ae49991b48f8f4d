// The typed members of the rows in ExcelWorkbook.def: dispatch calls (see ExcelMembers.h).
#include "ExcelMembers.h"
#include "ExcelMembersBegin.def"

#include "officecomp/bindings/ExcelWorkbook.def"

#include "ExcelMembersEnd.def"
