# Installs the exported targets so that users can find_package(officecomp [COMPONENTS ...]).

# The package's components, by export name: the library and each test double. A new double is one
# more line here; a name whose target this build lacks is left out.
set(OFFICECOMP_PACKAGE_COMPONENTS
  officecomp     # the library, officecomp::officecomp
  excel_double   # the Excel test double, officecomp::excel_double
  word_double)   # the Word test double, officecomp::word_double
set(OFFICECOMP_COMPONENTS)
foreach(component IN LISTS OFFICECOMP_PACKAGE_COMPONENTS)
  if(TARGET officecomp::${component})
    list(APPEND OFFICECOMP_COMPONENTS ${component})
  endif()
endforeach()

include(CMakePackageConfigHelpers)
install(EXPORT officecompTargets NAMESPACE officecomp:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/officecomp)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/officecompConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/officecompConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/officecomp)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/officecompConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/officecompConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/officecompConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/officecomp)
