# liblsl for the LSL outlet's tests and benchmark. The library itself loads
# liblsl at run time and never builds against it; only the test programs
# (an inlet in a process of its own) link it. scripts/build-liblsl builds it
# from ../shared/third_party/ into a cache and scripts/test passes its
# prefix here.
set(TIRAVO_LIBLSL_PREFIX "" CACHE PATH
    "An install of liblsl (PREFIX/lib/liblsl.so, PREFIX/include/lsl_c.h) for the LSL tests; empty: they are skipped")
set(TIRAVO_LIBLSL_FOUND FALSE)
if(TIRAVO_LIBLSL_PREFIX AND NOT WIN32)
  set(TIRAVO_LIBLSL_FILE ${TIRAVO_LIBLSL_PREFIX}/lib/liblsl.so)
  if(EXISTS ${TIRAVO_LIBLSL_FILE} AND EXISTS ${TIRAVO_LIBLSL_PREFIX}/include/lsl_c.h)
    set(TIRAVO_LIBLSL_FOUND TRUE)
    add_library(tiravo_liblsl INTERFACE)
    target_include_directories(tiravo_liblsl SYSTEM INTERFACE ${TIRAVO_LIBLSL_PREFIX}/include)
    target_link_libraries(tiravo_liblsl INTERFACE ${TIRAVO_LIBLSL_FILE})
    message(STATUS "LSL tests: liblsl from ${TIRAVO_LIBLSL_PREFIX}")
  else()
    message(STATUS "LSL tests skipped: no liblsl at TIRAVO_LIBLSL_PREFIX=${TIRAVO_LIBLSL_PREFIX}")
  endif()
else()
  message(STATUS "LSL tests skipped: no liblsl (scripts/build-liblsl builds one; pass its prefix as TIRAVO_LIBLSL_PREFIX)")
endif()

# Every process that uses LSL in the tests and benchmarks gets this through
# LSLAPICFG: stream resolution and traffic stay on this machine's loopback
# (liblsl otherwise multicasts on every interface); liblsl logs warnings
# and errors only.
set(TIRAVO_LSL_CONFIG ${CMAKE_BINARY_DIR}/lsl_loopback.cfg)
file(WRITE ${TIRAVO_LSL_CONFIG} "[ports]
IPv6 = disable
[multicast]
ResolveScope = machine
[lab]
KnownPeers = {127.0.0.1}
[log]
level = -1
")
