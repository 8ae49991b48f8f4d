# Helpers shared by every layer's CMakeLists.

# Warnings every target of ours compiles with. Internal: linked privately (BUILD_INTERFACE only), never
# installed or exported, so a user's targets keep their own warning flags.
add_library(officecomp_warnings INTERFACE)
target_compile_options(officecomp_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wimplicit-fallthrough
  $<$<BOOL:${OFFICECOMP_WERROR}>:-Werror>)

# officecomp_add_layer(NAME <target> [DEPENDS <targets>...])
# A static library from src/*.cpp with include/ as its public include root. Installed and exported as
# officecomp::<name without the officecomp_ prefix>; C++20 is a usage requirement, since the headers
# need it.
function(officecomp_add_layer)
  cmake_parse_arguments(ARG "" "NAME" "DEPENDS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  endif()
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  string(REPLACE "officecomp_" "" short ${ARG_NAME})
  add_library(officecomp::${short} ALIAS ${ARG_NAME})
  set_target_properties(${ARG_NAME} PROPERTIES EXPORT_NAME ${short} POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${ARG_NAME} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${ARG_NAME} PUBLIC cxx_std_20)
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPENDS} PRIVATE $<BUILD_INTERFACE:officecomp_warnings>)
  install(TARGETS ${ARG_NAME} EXPORT officecompTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()
