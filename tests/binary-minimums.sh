#!/bin/sh
# The oldest systems the plug-ins load on, as the guide and the README state them, read from the
# symbol versions the built modules ask of glibc and libstdc++ (objdump -T): a change that needs
# newer ones fails here rather than on a user's machine.
#   binary-minimums.sh MODULE...
set -eu
glibc_max=2.35
glibcxx_max=3.4.30
status=0
newest() { objdump -T "$1" | grep -oE "\($2_[0-9.]+\)" | tr -d '()' | sed "s/^$2_//" | sort -uV | tail -1; }
for module in "$@"; do
  for pair in "GLIBC $glibc_max" "GLIBCXX $glibcxx_max"; do
    set -- $pair
    needed=$(newest "$module" "$1")
    if [ "$(printf '%s\n%s\n' "$needed" "$2" | sort -V | tail -1)" != "$2" ]; then
      echo "FAIL $module needs $1 $needed, newer than the stated $2"
      status=1
    else
      echo "ok   $module needs $1 $needed (stated: $2)"
    fi
  done
done
exit $status
