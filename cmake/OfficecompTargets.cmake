# Helpers shared by every layer's CMakeLists.

# Warnings every target of ours compiles with. Internal: linked privately (BUILD_INTERFACE only), never
# installed or exported, so a user's targets keep their own warning flags.
add_library(officecomp_warnings INTERFACE)
target_compile_options(officecomp_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wnull-dereference -Wimplicit-fallthrough
  $<$<BOOL:${OFFICECOMP_WERROR}>:-Werror>)

# officecomp_unity(<target> BATCH <n> [SKIP <sources>...])
# Compiles the target's sources n to a translation unit (0: all in one), so that the headers they share
# are read and their inline code generated once per batch rather than once per source. SKIP names the
# sources that must stay translation units of their own. A parallel build lasts at least as long as its
# longest unit, so the heaviest targets take batches of a few sources rather than one of all. Off with
# OFFICECOMP_UNITY_BUILD=OFF, which builds every source on its own (what to use to check that each source
# includes what it needs).
function(officecomp_unity target)
  cmake_parse_arguments(ARG "" "BATCH" "SKIP" ${ARGN})
  if(NOT OFFICECOMP_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
  if(ARG_SKIP)
    set_source_files_properties(${ARG_SKIP} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# officecomp_add_layer(NAME <target> [DEPENDS <targets>...] [UNITY_BATCH <n>])
# A static library from src/*.cpp with include/ as its public include root. Installed and exported as
# officecomp::<name without the officecomp_ prefix>; C++20 is a usage requirement, since the headers
# need it. UNITY_BATCH: see officecomp_unity (without it, every source is a translation unit).
function(officecomp_add_layer)
  cmake_parse_arguments(ARG "" "NAME;UNITY_BATCH" "DEPENDS;SOURCES" ${ARGN})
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
  if(DEFINED ARG_UNITY_BATCH)
    officecomp_unity(${ARG_NAME} BATCH ${ARG_UNITY_BATCH})
  endif()
  install(TARGETS ${ARG_NAME} EXPORT officecompTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endfunction()
