// The Word library's default interfaces of its creatable classes, each identified by its interface
// identifier, so that every Word creator returns its own type. Members are added as components use them.
#pragma once

#include "officecomp/bindings/DispInterface.h"
#include "officecomp/bindings/WordIds.h"

namespace officecomp::Word {

using _Application = TDispInterface<IID__Application>;
using _Document = TDispInterface<IID__Document>;
using _Global = TDispInterface<IID__Global>;
using _Font = TDispInterface<IID__Font>;
using _ParagraphFormat = TDispInterface<IID__ParagraphFormat>;
using _OLEControl = TDispInterface<IID__OLEControl>;
using _LetterContent = TDispInterface<IID__LetterContent>;

} // namespace officecomp::Word
