// officecomp_office_server: the Excel or the Word double in a process of its own (see LocalServer.h).
#include <windows.h>

#include <shellapi.h>

#include "officecomp/office/local/LocalServer.h"

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  const int code = officecomp::office::local::RunOfficeServer(argc, argv);
  ::LocalFree(argv);
  return code;
}
