// Everything the type-library bindings export: the identifiers, default interfaces and creator classes
// of the Excel, Word, Office and VBA-editor libraries.
#pragma once

#include "officecomp/bindings/CoClass.h"
#include "officecomp/bindings/ExcelCreators.h"
#include "officecomp/bindings/ExcelIds.h"
#include "officecomp/bindings/ExcelInterfaces.h"
#include "officecomp/bindings/Identifier.h"
#include "officecomp/bindings/OfficeCreators.h"
#include "officecomp/bindings/OfficeIds.h"
#include "officecomp/bindings/OfficeInterfaces.h"
#include "officecomp/bindings/VbideCreators.h"
#include "officecomp/bindings/VbideIds.h"
#include "officecomp/bindings/VbideInterfaces.h"
#include "officecomp/bindings/WordCreators.h"
#include "officecomp/bindings/WordIds.h"
#include "officecomp/bindings/WordInterfaces.h"
