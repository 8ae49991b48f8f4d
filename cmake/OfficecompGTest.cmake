# A Windows build made on Linux builds GoogleTest from Debian's sources for its target, once, before
# the examples and the tests that use it (the double's example is a GoogleTest suite too).
if(CMAKE_CROSSCOMPILING AND WIN32 AND (OFFICECOMP_BUILD_TESTS OR OFFICECOMP_BUILD_EXAMPLES)
   AND NOT TARGET GTest::gtest)
  set(OFFICECOMP_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${OFFICECOMP_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
