// The headless property inspector: the designer's property grid for a terminal, built on the design
// registry and the property editors alone. `inspect --help` tells the commands and the exit codes.
#pragma once

#include "officecomp/designer/Registry.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace officecomp::tools {

// The design package the inspector loads: the Register procedures of each side.
const TDesignPackage& InspectorPackage();

// Runs the inspector on Args (without the program name), writing results to Out and the one line of
// an error (or a note) to Err. Returns the exit code: 0 done, 1 the form or the request cannot be
// served (the line says why), 2 bad command line, 3 the form could not be read or written.
int RunInspector(const std::vector<std::string>& Args, std::ostream& Out, std::ostream& Err);

} // namespace officecomp::tools
