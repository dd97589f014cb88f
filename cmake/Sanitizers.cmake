# MORVANE_SANITIZE=address,undefined or thread instruments every target, framework included.
set(MORVANE_SANITIZE "" CACHE STRING "Comma-separated -fsanitize= list (empty: none)")

if(MORVANE_SANITIZE)
  add_compile_options(-fsanitize=${MORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${MORVANE_SANITIZE})
endif()

# Coverage instrumentation for libFuzzer everywhere; only the fuzz target links the fuzzing engine.
option(MORVANE_FUZZ "Build the libFuzzer target (needs clang)" OFF)
if(MORVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
