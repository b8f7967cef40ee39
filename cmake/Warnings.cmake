# Warning flags shared by every target of the project.
add_library(tiravo_warnings INTERFACE)
target_compile_options(tiravo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wcast-align
  -Wformat=2 -Wnull-dereference -Wimplicit-fallthrough
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
if(TIRAVO_WERROR)
  target_compile_options(tiravo_warnings INTERFACE -Werror)
endif()
