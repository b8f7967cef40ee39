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
# --kill-at keeps the @N of the stdcall names out of the export table.
target_link_options(TiravoAPI PRIVATE ${TIRAVO_DEF_FILE} -Wl,--kill-at -Wl,--no-undefined)
set_target_properties(TiravoAPI PROPERTIES PREFIX "" LINK_DEPENDS ${TIRAVO_DEF_FILE})
# Windows 7 and later: the API level of the system calls used.
target_compile_definitions(tiravo_core PRIVATE _WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX
  UNICODE _UNICODE)
# stb_image is header-only and the same for every target: Debian's copy.
find_path(TIRAVO_STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
target_include_directories(tiravo_core SYSTEM PRIVATE ${TIRAVO_STB_INCLUDE_DIR})
# The linker's import library would carry the plain names that --kill-at
# exports; callers compiled with the header call name@N (and
# tr_ShowAccuracyMonitor@0 for the decorated export). dlltool makes the
# import library from the same .def with those names.
find_program(TIRAVO_DLLTOOL NAMES ${TIRAVO_MINGW_PREFIX}-dlltool i686-w64-mingw32-dlltool REQUIRED)
add_custom_command(TARGET TiravoAPI POST_BUILD
  COMMAND ${TIRAVO_DLLTOOL} -d ${TIRAVO_DEF_FILE} -D TiravoAPI.dll -l $<TARGET_LINKER_FILE:TiravoAPI> -k
  COMMENT "Import library of TiravoAPI.dll")
