# Results must be identical on every machine: no fused multiply-add contraction and no
# value-changing floating-point optimisations anywhere, framework included.
add_compile_options(-ffp-contract=off -fno-fast-math)

# Everything is position-independent (the plug-in is a shared object). Without this, GCC must
# assume any exported function may be replaced at load time and will not inline the engine's
# small per-sample helpers into one another.
add_compile_options(-fno-semantic-interposition)

set(MORVANE_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)

# Targets made only of our own code.
function(morvane_set_warnings target)
  target_compile_options(${target} PRIVATE ${MORVANE_WARNINGS})
endfunction()

# Our files inside targets that also compile the framework's modules, whose own code is not ours
# to warn about.
function(morvane_set_source_warnings)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${MORVANE_WARNINGS}")
endfunction()

# On Windows the C and C++ runtimes and winpthread are linked in, so that the plug-in and the tools
# need nothing beyond the system's own DLLs on a stock Windows.
if(MINGW)
  add_link_options(-static)
endif()
