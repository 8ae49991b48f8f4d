// The Rule column of the Word components' activation rows: the shared rules, and each of them gated
// to Word 9 and later (Compare9, ...: with Word 8 the step reads and writes nothing).
#pragma once

#include "officecomp/components/OpenFamilies.h"

namespace officecomp::word::rule {

using components::rule::Compare;
using components::rule::CompareBool;
using components::rule::NonEmpty;
using components::rule::NonZero;
using Compare9 = components::rule::Gated<components::gate::Above<8>, Compare>;
using CompareBool9 = components::rule::Gated<components::gate::Above<8>, CompareBool>;
using NonEmpty9 = components::rule::Gated<components::gate::Above<8>, NonEmpty>;

} // namespace officecomp::word::rule
