// The Excel library's default interfaces of its creatable classes, each identified by its interface or
// dispatch-interface identifier, so that every Excel creator returns its own type. `_QueryTable` and
// `_OLEObject` are dispatch-only: their identifiers are DIIDs. Members are added as components use them.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/bindings/ExcelIds.h"

namespace officecomp::Excel {

struct _Application : IDispatch {
  static constexpr const GUID& uuid = IID__Application;

protected:
  ~_Application() = default;
};

struct _Chart : IDispatch {
  static constexpr const GUID& uuid = IID__Chart;

protected:
  ~_Chart() = default;
};

struct _Worksheet : IDispatch {
  static constexpr const GUID& uuid = IID__Worksheet;

protected:
  ~_Worksheet() = default;
};

struct _Global : IDispatch {
  static constexpr const GUID& uuid = IID__Global;

protected:
  ~_Global() = default;
};

struct _Workbook : IDispatch {
  static constexpr const GUID& uuid = IID__Workbook;

protected:
  ~_Workbook() = default;
};

struct _QueryTable : IDispatch {
  static constexpr const GUID& uuid = DIID__QueryTable;

protected:
  ~_QueryTable() = default;
};

struct _OLEObject : IDispatch {
  static constexpr const GUID& uuid = DIID__OLEObject;

protected:
  ~_OLEObject() = default;
};

} // namespace officecomp::Excel
