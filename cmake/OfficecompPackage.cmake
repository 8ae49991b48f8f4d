# Installs the exported targets so that users can find_package(officecomp).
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
