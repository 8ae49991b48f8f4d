// The shared Office library's default interfaces of its creatable classes, each identified by its
// interface identifier, so that every Office creator returns its own type. Members are added as they are
// needed.
#pragma once

#include "officecomp/automation/Com.h"
#include "officecomp/bindings/OfficeIds.h"

namespace officecomp::Office {

struct _CommandBars : IDispatch {
  static constexpr const GUID& uuid = IID__CommandBars;

protected:
  ~_CommandBars() = default;
};

struct _CommandBarComboBox : IDispatch {
  static constexpr const GUID& uuid = IID__CommandBarComboBox;

protected:
  ~_CommandBarComboBox() = default;
};

struct _CommandBarButton : IDispatch {
  static constexpr const GUID& uuid = IID__CommandBarButton;

protected:
  ~_CommandBarButton() = default;
};

struct IMsoEnvelopeVB : IDispatch {
  static constexpr const GUID& uuid = IID_IMsoEnvelopeVB;

protected:
  ~IMsoEnvelopeVB() = default;
};

struct _CustomXMLSchemaCollection : IDispatch {
  static constexpr const GUID& uuid = IID__CustomXMLSchemaCollection;

protected:
  ~_CustomXMLSchemaCollection() = default;
};

struct _CustomXMLPart : IDispatch {
  static constexpr const GUID& uuid = IID__CustomXMLPart;

protected:
  ~_CustomXMLPart() = default;
};

struct _CustomXMLParts : IDispatch {
  static constexpr const GUID& uuid = IID__CustomXMLParts;

protected:
  ~_CustomXMLParts() = default;
};

struct _CustomTaskPane : IDispatch {
  static constexpr const GUID& uuid = IID__CustomTaskPane;

protected:
  ~_CustomTaskPane() = default;
};

} // namespace officecomp::Office
