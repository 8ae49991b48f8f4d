# Toolchain for a Windows build (x86_64-w64-mingw32, the -posix compilers for std::thread and friends)
# on a Linux machine. Executables link statically, so they run under Wine without DLLs beside them;
# tests run through scripts/wine-exec, which keeps its Wine prefix in the build folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OFFICECOMP_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OFFICECOMP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OFFICECOMP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OFFICECOMP_MINGW_TRIPLE}-windres)

# Libraries, headers and packages come from the target's root only; add the prefix of a package you
# installed for this target with -DCMAKE_FIND_ROOT_PATH=<prefix>.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${OFFICECOMP_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-exec")
endif()
