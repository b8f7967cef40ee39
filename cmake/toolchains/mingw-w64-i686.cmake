# Cross build of TiravoAPI.dll for 32-bit Windows with Debian's mingw-w64,
# posix thread model (std::thread, std::mutex). Programs built here run under
# Wine through scripts/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TIRAVO_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TIRAVO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TIRAVO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TIRAVO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TIRAVO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static: the DLL and the test programs need no runtime DLL of
# the compiler (libgcc, libstdc++, winpthread).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run)

# The picture decoders cross-built by scripts/build-windows-deps: the
# folder it printed, given as -DTIRAVO_WINDOWS_DEPS=<folder>.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TIRAVO_WINDOWS_DEPS)
set(TIRAVO_TARGET_PKGCONFIG ${CMAKE_FIND_ROOT_PATH}/lib/pkgconfig)
if(TIRAVO_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TIRAVO_WINDOWS_DEPS})
  string(APPEND TIRAVO_TARGET_PKGCONFIG ":${TIRAVO_WINDOWS_DEPS}/lib/pkgconfig")
endif()

# pkg-config finds only packages built for the target, never the host's
# (their include paths and libraries are for another machine).
set(ENV{PKG_CONFIG_LIBDIR} ${TIRAVO_TARGET_PKGCONFIG})
