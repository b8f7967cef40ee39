# Writes the module-definition file of TiravoAPI.dll from the public header,
# so the DLL exports exactly what the header declares (the Linux build ties
# its exports to the same header; a test checks that there):
#   cmake -DHEADER=include/TiravoAPI.h -DOUTPUT=TiravoAPI.def -P generate_def.cmake
# Every "TR_EXPORT <type> TR_API <name>(<parameters>);" declaration gives a
# stdcall export: "name@N" (N the bytes of its arguments), which the
# linker's --kill-at exports under the plain name while the import library
# keeps name@N for callers compiled with the header. Two exports carry the
# Microsoft compiler's names: tr_ShowAccuracyMonitor (a stdcall function
# without arguments returning int) and the ImageStruct constructor. A wrong
# N fails the link, since no function of that name@N exists.
file(READ "${HEADER}" header)
string(REGEX MATCHALL "\nTR_EXPORT [^;]*TR_API [A-Za-z_][A-Za-z0-9_]*\\([^)]*\\);" declarations
       "${header}")
set(exports "")
foreach(declaration IN LISTS declarations)
  # Each match ends in ";", which the list also uses between its items.
  if(NOT declaration MATCHES "TR_API")
    continue()
  endif()
  string(REGEX MATCH "TR_API ([A-Za-z_][A-Za-z0-9_]*)\\(([^)]*)\\)" ignored "${declaration}")
  set(name "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "[ \t\r\n]+" " " parameters "${CMAKE_MATCH_2}")
  string(STRIP "${parameters}" parameters)
  set(bytes 0)
  if(NOT parameters STREQUAL "void")
    string(REPLACE "," ";" parameter_list "${parameters}")
    foreach(parameter IN LISTS parameter_list)
      # 64-bit values by value take 8 bytes; ints, pointers and arrays 4.
      if(parameter MATCHES "(int64_t|double)" AND NOT parameter MATCHES "[*[]")
        math(EXPR bytes "${bytes} + 8")
      else()
        math(EXPR bytes "${bytes} + 4")
      endif()
    endforeach()
  endif()
  if(name STREQUAL "tr_ShowAccuracyMonitor")
    string(APPEND exports "  ${name}@${bytes} == ?tr_ShowAccuracyMonitor@@YGHXZ\n")
  else()
    string(APPEND exports "  ${name}@${bytes}\n")
  endif()
endforeach()
if(NOT exports MATCHES "tr_Connect@16")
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
