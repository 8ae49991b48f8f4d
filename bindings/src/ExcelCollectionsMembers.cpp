// The typed members of the rows in ExcelCollections.def: dispatch calls (see ExcelMembers.h).
#include "ExcelMembers.h"
#include "ExcelMembersBegin.def"

#include "officecomp/bindings/ExcelCollections.def"

#include "ExcelMembersEnd.def"
