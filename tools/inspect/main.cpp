// inspect: the headless property inspector (see Inspector.h).
#include "Inspector.h"

#include "officecomp/automation/ComInit.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  officecomp::TComInitializer Com; // the editors may start Office (the sheet-name lists)
  std::vector<std::string> Args(argv + 1, argv + argc);
  return officecomp::tools::RunInspector(Args, std::cout, std::cerr);
}
