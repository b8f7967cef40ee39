# Writes the module-definition file of TiravoAPI.dll from the public header,
# so the DLL exports exactly what the header declares (the Linux build ties
# its exports to the same header; a test checks that there):
#   cmake -DHEADER=include/TiravoAPI.h -DOUTPUT=TiravoAPI.def -P generate_def.cmake
# Every "TR_EXPORT <type> TR_API <name>(" line gives a stdcall export under
# the plain name (the linker binds it to the decorated name@N). Two names are
# those of the Microsoft compiler: tr_ShowAccuracyMonitor as a stdcall
# function without arguments returning int, and the ImageStruct constructor.
file(STRINGS "${HEADER}" lines REGEX "^TR_EXPORT ")
set(exports "")
foreach(line IN LISTS lines)
  if(line MATCHES "TR_API ([A-Za-z_][A-Za-z0-9_]*)\\(")
    set(name "${CMAKE_MATCH_1}")
    if(name STREQUAL "tr_ShowAccuracyMonitor")
      string(APPEND exports "  ?tr_ShowAccuracyMonitor@@YGHXZ = tr_ShowAccuracyMonitor@0\n")
    else()
      string(APPEND exports "  ${name}\n")
    endif()
  endif()
endforeach()
if(NOT exports MATCHES "tr_Connect")
  message(FATAL_ERROR "no exported function found in ${HEADER}")
endif()
string(APPEND exports "  ??0ImageStruct@@QAE@XZ = TiravoConstructImageStruct\n")
set(text "LIBRARY TiravoAPI.dll\nEXPORTS\n${exports}")
# Written only when it changed, so that an unchanged header relinks nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
