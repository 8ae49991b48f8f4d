// The typed members of the rows in ExcelSheets.def ExcelWorksheet.def: dispatch calls (see ExcelMembers.h).
#include "ExcelMembers.h"
#include "ExcelMembersBegin.def"

#include "officecomp/bindings/ExcelSheets.def"
#include "officecomp/bindings/ExcelWorksheet.def"

#include "ExcelMembersEnd.def"
