# Sanitizers apply to the whole build so that the library, the simulator and
# the tests share one runtime.
if(TIRAVO_SANITIZE)
  list(JOIN TIRAVO_SANITIZE "," _tiravo_san)
  add_compile_options(-fsanitize=${_tiravo_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${_tiravo_san})
endif()
if(TIRAVO_BUILD_FUZZ)
  # Coverage for libFuzzer in every object the fuzz targets link.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
