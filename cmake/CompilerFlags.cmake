# Results must be identical on every machine: no fused multiply-add contraction and no
# value-changing floating-point optimisations anywhere, framework included.
add_compile_options(-ffp-contract=off -fno-fast-math)

# Everything is position-independent (the plug-in is a shared object). Without this, GCC must
# assume any exported function may be replaced at load time and will not inline the engine's
# small per-sample helpers into one another.
add_compile_options(-fno-semantic-interposition)

set(MORVANE_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)

# Paths of the checkout stay out of the binaries (debug info, any __FILE__), so that two clones at
# different places build the same bytes.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)

# The Linux builds are built the way Debian builds its packages: its hardening (fortified C library
# calls, stack protector, relocations read-only and bound at load) and line tables, so that a crash
# report from the packaged plug-ins has source lines. Only those flags are taken from
# dpkg-buildflags, not its -O2 or -g: the optimisation level stays the one every render was proven
# with. Hardening adds checks around calls and stack frames, never touches the arithmetic, and debug
# info never changes the generated code. Sanitizer and fuzzing builds keep their own flags
# (fortified calls hide faults from AddressSanitizer).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT MORVANE_SANITIZE
   AND NOT MORVANE_FUZZ)
  add_compile_options(-g1)
  find_program(MORVANE_DPKG_BUILDFLAGS dpkg-buildflags)
  if(MORVANE_DPKG_BUILDFLAGS)
    set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${MORVANE_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      # -Wdate-time: the framework's Time::getCompilationDate reads __DATE__ by design; the build
      # pins that date to the release's (SOURCE_DATE_EPOCH, scripts/build.sh), and prints no warning.
      list(FILTER flags EXCLUDE REGEX "^-(O|g|ffile-prefix-map|fdebug-prefix-map|Wdate-time)")
      if(kind STREQUAL "LDFLAGS")
        add_link_options(${flags})
      else()
        add_compile_options(${flags})
      endif()
    endforeach()
    unset(ENV{DEB_BUILD_MAINT_OPTIONS})
  else()
    message(WARNING "dpkg-buildflags not found (dpkg-dev): the build is not hardened")
  endif()
endif()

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
