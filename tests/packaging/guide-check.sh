#!/bin/sh
# The guide a package ships speaks to the reader of that package: how to install from it, where its
# licence is, and nothing meant for another package, for developers, or no longer true.
#   guide-check.sh GUIDE.md deb|tarball|zip
# Prints one line per case; exits 1 if any fails.
set -eu
guide=$1
package=$2
failures=0

# package (or "all"), "has" or "lacks", and the exact text.
cases='
all	lacks	./run
all	lacks	<!--
all	lacks	no Windows build
all	has	## Installing
deb	has	sudo apt install ./morvane_
deb	has	/usr/share/common-licenses/GPL-3
deb	lacks	LICENSE
deb	lacks	install.sh
deb	lacks	Program Files
tarball	has	./install.sh
tarball	has	LICENSE
tarball	lacks	apt install
tarball	lacks	Program Files
zip	has	C:\Program Files\Common Files\VST3
zip	has	%USERPROFILE%\Documents\VST3 Presets\QUILLON-AUDIO\Morvane
zip	has	LICENSE
zip	lacks	install.sh
zip	lacks	apt install
zip	lacks	~/.vst3
zip	lacks	/usr/lib
'

tab=$(printf '\t')
while IFS="$tab" read -r who kind text; do
  [ -n "$who" ] || continue
  [ "$who" = all ] || [ "$who" = "$package" ] || continue
  if grep -qF -- "$text" "$guide"; then found=has; else found=lacks; fi
  if [ "$found" = "$kind" ]; then
    echo "ok   $package guide $kind \"$text\""
  else
    echo "FAIL $package guide $kind \"$text\""
    failures=$((failures + 1))
  fi
done <<EOF_CASES
$cases
EOF_CASES
[ $failures -eq 0 ]
