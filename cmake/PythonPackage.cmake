# Installs the Python package (python/tiravo) where the prefix's Python looks
# for packages, with a link to the installed library in the package's folder
# (the second place the package looks for it).
find_program(TIRAVO_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TIRAVO_PYTHON)
  find_program(TIRAVO_PYTHON NAMES python3)
endif()

set(TIRAVO_PYTHON_INSTALL_DIR "" CACHE STRING
  "Folder under the prefix for the Python package (empty: the one Python searches)")
set(TIRAVO_PYTHON_DIR "${TIRAVO_PYTHON_INSTALL_DIR}")
if(NOT TIRAVO_PYTHON_DIR AND TIRAVO_PYTHON)
  # Debian's Python searches <prefix>/lib/python3.X/dist-packages for
  # /usr/local; other Pythons their scheme's site-packages.
  execute_process(COMMAND ${TIRAVO_PYTHON} -c [[
import site, sysconfig
local = [p for p in site.getsitepackages() if p.startswith("/usr/local/")]
print(local[0][len("/usr/local/"):] if local else
      sysconfig.get_path("purelib", "posix_prefix", vars={"base": "/", "platbase": "/"})[1:])
]] OUTPUT_VARIABLE TIRAVO_PYTHON_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT TIRAVO_PYTHON_DIR)
  set(TIRAVO_PYTHON_DIR ${CMAKE_INSTALL_LIBDIR}/python3/dist-packages)
endif()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/tiravo DESTINATION ${TIRAVO_PYTHON_DIR}
  FILES_MATCHING PATTERN "*.py" PATTERN "py.typed"
  PATTERN "__pycache__" EXCLUDE)
install(CODE "
  set(tiravo_package \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TIRAVO_PYTHON_DIR}/tiravo\")
  set(tiravo_library \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:TiravoAPI>\")
  file(RELATIVE_PATH tiravo_link \"\${tiravo_package}\" \"\${tiravo_library}\")
  message(STATUS \"Linking: \${tiravo_package}/libTiravoAPI.so -> \${tiravo_link}\")
  file(CREATE_LINK \"\${tiravo_link}\" \"\${tiravo_package}/libTiravoAPI.so\" SYMBOLIC)
")
