include(CMakePackageConfigHelpers)

install(TARGETS TiravoAPI EXPORT TiravoAPITargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/TiravoAPI.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(TIRAVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/TiravoAPI)
install(EXPORT TiravoAPITargets NAMESPACE TiravoAPI:: DESTINATION ${TIRAVO_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TiravoAPIConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TiravoAPIConfig.cmake INSTALL_DESTINATION ${TIRAVO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TiravoAPIConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TiravoAPIConfig.cmake ${PROJECT_BINARY_DIR}/TiravoAPIConfigVersion.cmake
  DESTINATION ${TIRAVO_CMAKE_DIR})

# The pkg-config file finds the prefix from its own folder, so that an
# installed tree can be moved; a system package names its prefix instead.
option(TIRAVO_PKGCONFIG_RELOCATABLE "pkg-config file relative to its folder" ON)
if(TIRAVO_PKGCONFIG_RELOCATABLE)
  file(RELATIVE_PATH TIRAVO_PC_TO_PREFIX
    ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
  set(TIRAVO_PC_PREFIX "\${pcfiledir}/${TIRAVO_PC_TO_PREFIX}")
else()
  set(TIRAVO_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/TiravoAPI.pc.in ${PROJECT_BINARY_DIR}/TiravoAPI.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/TiravoAPI.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The examples, to copy from, and the API reference when it has been built
# (scripts/docs BUILD_DIR/docs, or the docs target) before installing.
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/quickstart.c ${PROJECT_SOURCE_DIR}/examples/session.c
  ${PROJECT_SOURCE_DIR}/examples/quickstart.py ${PROJECT_SOURCE_DIR}/examples/experiment.py
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/html/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/html
  OPTIONAL)
