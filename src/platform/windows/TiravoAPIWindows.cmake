# TiravoAPI.dll: the export table comes from a module-definition file made
# from the public header; everything links statically, so the DLL needs only
# system DLLs.
set(TIRAVO_DEF_FILE ${CMAKE_CURRENT_BINARY_DIR}/TiravoAPI.def)
add_custom_command(OUTPUT ${TIRAVO_DEF_FILE}
  COMMAND ${CMAKE_COMMAND} -DHEADER=${PROJECT_SOURCE_DIR}/include/TiravoAPI.h
          -DOUTPUT=${TIRAVO_DEF_FILE} -P ${CMAKE_CURRENT_SOURCE_DIR}/api/generate_def.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/include/TiravoAPI.h ${CMAKE_CURRENT_SOURCE_DIR}/api/generate_def.cmake
  COMMENT "Export table of TiravoAPI.dll")
add_custom_target(tiravo_def_file DEPENDS ${TIRAVO_DEF_FILE})
add_dependencies(TiravoAPI tiravo_def_file)

set(TIRAVO_WINDOWS_LIBRARIES ws2_32 iphlpapi shell32 ole32 advapi32)
target_link_libraries(tiravo_core PUBLIC ${TIRAVO_WINDOWS_LIBRARIES})
target_link_libraries(TiravoAPI PRIVATE ${TIRAVO_WINDOWS_LIBRARIES})
# Names of the .def bind to their stdcall symbols (name@N) without a warning
# each; --kill-at keeps the @N out of the table.
target_link_options(TiravoAPI PRIVATE ${TIRAVO_DEF_FILE} -Wl,--enable-stdcall-fixup
  -Wl,--kill-at -Wl,--no-undefined)
set_target_properties(TiravoAPI PROPERTIES PREFIX "" LINK_DEPENDS ${TIRAVO_DEF_FILE})
# Windows 7 and later: the API level of the system calls used.
target_compile_definitions(tiravo_core PRIVATE _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX
  UNICODE _UNICODE)
# stb_image is header-only and the same for every target: Debian's copy.
find_path(TIRAVO_STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
target_include_directories(tiravo_core SYSTEM PRIVATE ${TIRAVO_STB_INCLUDE_DIR})
