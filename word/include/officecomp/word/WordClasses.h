// Registration of the Word component classes with the framework's class registry, so that form files
// naming them can be read. Explicit: hosts and tests call it once before reading (calling it again
// does nothing).
#pragma once

namespace officecomp::word {

void RegisterWordClasses();

} // namespace officecomp::word
