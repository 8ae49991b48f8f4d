// All of the automation runtime in one include.
#pragma once

#include "officecomp/automation/ClassRegistry.h"
#include "officecomp/automation/Com.h"
#include "officecomp/automation/ComObject.h"
#include "officecomp/automation/ConnectionPoints.h"
#include "officecomp/automation/Dispatch.h"
#include "officecomp/automation/ErrorInfo.h"
#include "officecomp/automation/OleVariant.h"
#include "officecomp/automation/WideString.h"
