# Warning flags shared by every target of the project.
add_library(tiravo_warnings INTERFACE)
target_compile_options(tiravo_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Wformat=2 -Wnull-dereference -Wimplicit-fallthrough)
if(TIRAVO_WERROR)
  target_compile_options(tiravo_warnings INTERFACE -Werror)
endif()
