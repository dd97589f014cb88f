# Results must be identical on every machine: no fused multiply-add contraction and no
# value-changing floating-point optimisations anywhere, framework included.
add_compile_options(-ffp-contract=off -fno-fast-math)

function(morvane_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion)
endfunction()
