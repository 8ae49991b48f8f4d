// The VBA editor library's default interfaces of its creatable classes, each identified by its
// interface identifier, so that every Vbide creator returns its own type. Members are added as they are
// needed.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/bindings/VbideIds.h"

namespace officecomp::Vbide {

struct _Windows : IDispatch {
  static constexpr const GUID& uuid = IID__Windows;

protected:
  ~_Windows() = default;
};

struct _LinkedWindows : IDispatch {
  static constexpr const GUID& uuid = IID__LinkedWindows;

protected:
  ~_LinkedWindows() = default;
};

struct _ReferencesEvents : IDispatch {
  static constexpr const GUID& uuid = IID__ReferencesEvents;

protected:
  ~_ReferencesEvents() = default;
};

struct _CommandBarControlEvents : IDispatch {
  static constexpr const GUID& uuid = IID__CommandBarControlEvents;

protected:
  ~_CommandBarControlEvents() = default;
};

struct _ProjectTemplate : IDispatch {
  static constexpr const GUID& uuid = IID__ProjectTemplate;

protected:
  ~_ProjectTemplate() = default;
};

struct _VBProject : IDispatch {
  static constexpr const GUID& uuid = IID__VBProject;

protected:
  ~_VBProject() = default;
};

struct _VBProjects : IDispatch {
  static constexpr const GUID& uuid = IID__VBProjects;

protected:
  ~_VBProjects() = default;
};

struct _Components : IDispatch {
  static constexpr const GUID& uuid = IID__Components;

protected:
  ~_Components() = default;
};

struct _VBComponents : IDispatch {
  static constexpr const GUID& uuid = IID__VBComponents;

protected:
  ~_VBComponents() = default;
};

struct _Component : IDispatch {
  static constexpr const GUID& uuid = IID__Component;

protected:
  ~_Component() = default;
};

struct _VBComponent : IDispatch {
  static constexpr const GUID& uuid = IID__VBComponent;

protected:
  ~_VBComponent() = default;
};

struct _Properties : IDispatch {
  static constexpr const GUID& uuid = IID__Properties;

protected:
  ~_Properties() = default;
};

struct _AddIns : IDispatch {
  static constexpr const GUID& uuid = IID__AddIns;

protected:
  ~_AddIns() = default;
};

struct _CodeModule : IDispatch {
  static constexpr const GUID& uuid = IID__CodeModule;

protected:
  ~_CodeModule() = default;
};

struct _CodePanes : IDispatch {
  static constexpr const GUID& uuid = IID__CodePanes;

protected:
  ~_CodePanes() = default;
};

struct _CodePane : IDispatch {
  static constexpr const GUID& uuid = IID__CodePane;

protected:
  ~_CodePane() = default;
};

struct _References : IDispatch {
  static constexpr const GUID& uuid = IID__References;

protected:
  ~_References() = default;
};

} // namespace officecomp::Vbide
