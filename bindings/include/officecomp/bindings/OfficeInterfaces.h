// The shared Office library's default interfaces of its creatable classes, each identified by its
// interface identifier, so that every Office creator returns its own type. Members are added as they are
// needed.
#pragma once

#include "officecomp/bindings/DispInterface.h"
#include "officecomp/bindings/OfficeIds.h"

namespace officecomp::Office {

using _CommandBars = TDispInterface<IID__CommandBars>;
using _CommandBarComboBox = TDispInterface<IID__CommandBarComboBox>;
using _CommandBarButton = TDispInterface<IID__CommandBarButton>;
using IMsoEnvelopeVB = TDispInterface<IID_IMsoEnvelopeVB>;
using _CustomXMLSchemaCollection = TDispInterface<IID__CustomXMLSchemaCollection>;
using _CustomXMLPart = TDispInterface<IID__CustomXMLPart>;
using _CustomXMLParts = TDispInterface<IID__CustomXMLParts>;
using _CustomTaskPane = TDispInterface<IID__CustomTaskPane>;

} // namespace officecomp::Office
