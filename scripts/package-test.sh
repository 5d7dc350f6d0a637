#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine as a user would,
# tries what it installed (programs, manual pages, menu entry, metainfo,
# completion, the window), then removes it and checks that nothing of it is
# left. Needs root (or sudo) and apt; installs what is missing first.
# A harlune package installed before is replaced, and is gone afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
bash scripts/ensure-packages.sh "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

export DEBIAN_FRONTEND=noninteractive
# Other builds on the machine may hold the package database for a while.
apt_get=(apt-get -o DPkg::Lock::Timeout=600)
[ "$(id -u)" -ne 0 ] && apt_get=(sudo "${apt_get[@]}")

# The Release tree scripts/test.sh builds and tests, when there is one: the
# package is made of the very programs the tests passed, and CI does not
# build them twice. Its tests and benchmarks install nothing. A new tree is
# made without them.
build=${HARLUNE_BUILD_DIR:-build}
new_tree=()
[ -f "$build/CMakeCache.txt" ] || new_tree=(-DHARLUNE_TESTS=OFF -DHARLUNE_BENCHMARKS=OFF)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release "${new_tree[@]}" > /dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/harlune_*.deb
(cd "$build" && cpack -G DEB)
deb=$(echo "$build"/harlune_*_amd64.deb)
version=$(dpkg-deb -f "$deb" Version)

work=$(mktemp -d)
installed_here=false
cleanup() {
  # A failed run must not leave the package on the machine.
  if $installed_here && dpkg-query -W harlune > /dev/null 2>&1; then
    "${apt_get[@]}" remove --purge -y -qq harlune > /dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package test FAILED: $*" >&2
  exit 1
}

echo "== Contents of $deb"
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/contents"
for wanted in ./usr/bin/harlune ./usr/bin/harlune-convert ./usr/bin/harlune-check ./usr/bin/harlune-make \
  ./usr/share/man/man1/harlune-convert.1.gz ./usr/share/man/man1/harlune-check.1.gz \
  ./usr/share/man/man1/harlune-make.1.gz \
  ./usr/share/doc/harlune/copyright; do
  grep -qx "$wanted" "$work/contents" || fail "$deb lacks $wanted"
done
! grep -q harlune-sample "$work/contents" || fail "$deb holds the developer tool harlune-sample"
# Read whole before grep -q looks: grep leaving at the first match could
# end dpkg-deb by SIGPIPE, which pipefail takes for a failure.
recommends=$(dpkg-deb -f "$deb" Recommends)
description=$(dpkg-deb -f "$deb" Description)
grep -qw bash-completion <<< "$recommends" || fail "$deb does not recommend bash-completion"
for program in harlune harlune-convert harlune-info; do
  grep -qw "$program" <<< "$description" || fail "the description of $deb does not name $program"
done

echo "== Installing $deb"
# Slim Debian images tell dpkg to leave out every manual page, folders
# included (path-exclude in /etc/dpkg/dpkg.cfg.d/); ours are let in here so
# that the test sees what an ordinary Debian system gets. The package holds
# them whatever the machine's setting (checked above).
"${apt_get[@]}" install -y -qq -o DPkg::Options::=--path-include=/usr/share/man/man1 \
  -o DPkg::Options::=--path-include='/usr/share/man/man1/harlune*' "./$deb"
installed_here=true
dpkg-query -L harlune | sort > "$work/installed"

programs=$(grep '^/usr/bin/' "$work/installed")
echo "== Each program's version: $(echo "$programs" | xargs -n1 basename | paste -sd' ')"
for program in $programs; do
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) || fail "$program --version failed"
  [ "$answer" = "$(basename "$program") $version" ] ||
    fail "$program --version printed \"$answer\", not \"$(basename "$program") $version\""
done

echo "== Converting the sample cell with the installed harlune-convert"
[ "$(command -v harlune-convert)" = /usr/bin/harlune-convert ] || fail "harlune-convert is not the installed one"
harlune-convert "$build/sample/e010/n45.dt1" "$work/n45.dt2" || fail "the installed harlune-convert failed"
[ "$(stat -c %s "$work/n45.dt2")" -gt "$(stat -c %s "$build/sample/e010/n45.dt1")" ] ||
  fail "the Level 2 output is no larger than its Level 1 input"

echo "== Checking the sample cell with the installed harlune-check"
harlune-check "$build/sample/e010/n45.dt1" > "$work/check.txt" || fail "the installed harlune-check found errors"
grep -q "^1 cell checked: 1 sound" "$work/check.txt" || fail "harlune-check did not report the sample sound"

echo "== Making a cell with the installed harlune-make (GDAL reads the sample cell as a source)"
harlune-make -q -o "$work/made" "$build/sample/e010/n45.dt1" || fail "the installed harlune-make failed"
harlune-info "$work/made/e010/n45.dt1" > /dev/null || fail "harlune-info calls the made cell unsound"

echo "== Manual pages"
for program in $programs; do
  page=$(man -w "$(basename "$program")") || fail "man finds no page for $program"
  grep -qx "$page" "$work/installed" || fail "man found $page, which the package did not install"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "the markup of $page: $warnings"
done

echo "== Menu entry and metainfo"
desktop=$(grep '^/usr/share/applications/.*\.desktop$' "$work/installed")
desktop-file-validate "$desktop" || fail "$desktop is not a valid desktop entry"
icon=$(sed -n 's/^Icon=//p' "$desktop")
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
window_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
grep -qx "/usr/share/icons/hicolor/48x48/apps/$icon.png" "$work/installed" || fail "no 48 px icon named $icon"
grep -qx "/usr/bin/$exec_program" "$work/installed" || fail "the menu entry runs $exec_program, not installed"
metainfo=$(grep '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/installed")
appstreamcli validate --no-net "$metainfo" || fail "$metainfo is not valid AppStream metainfo"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  fail "$metainfo does not launch $(basename "$desktop")"

echo "== File type of cells, and the window offered for them"
grep -qx "MimeType=application/x-dted;" "$desktop" || fail "$desktop offers the window for no file type"
for name in n45.dt0 n45.dt1 N45.DT2 n45.Dt1; do
  printf "UHL1" > "$work/$name"
  type=$(gio info -a standard::content-type "$work/$name" | sed -n 's/^ *standard::content-type: //p')
  [ "$type" = application/x-dted ] || fail "$name is taken for $type, not application/x-dted"
done

echo "== Completion, loaded as bash-completion loads it"
for program in $programs; do
  name=$(basename "$program")
  # The loader answers 124, "completion loaded, try again", as bash wants.
  bash -c 'source /usr/share/bash-completion/bash_completion; _completion_loader "$1"; complete -p "$1"' \
    _ "$name" > /dev/null || fail "bash-completion loads no completion for $name"
done
bash packaging/tests/completion-test.sh /usr/share/bash-completion/completions/harlune-convert ||
  fail "the installed completion"

echo "== The installed window, under Xvfb"
# The window's title shows it started; its class must be the menu entry's
# StartupWMClass (xdotool compares without case), or desktops show it apart
# from its menu entry and icon.
# shellcheck disable=SC2016
GDK_BACKEND=x11 NO_AT_BRIDGE=1 xvfb-run -a bash -c '
  harlune < /dev/null & pid=$!
  found=0
  timeout 60 xdotool search --sync --name "^Harlune\$" > /dev/null &&
    xdotool search --classname "^$1\$" > /dev/null && found=1
  kill "$pid"
  wait "$pid" 2> /dev/null
  [ "$found" = 1 ]' _ "$window_class" || fail "no window titled Harlune of class $window_class"

echo "== Removing the package"
"${apt_get[@]}" remove --purge -y -qq harlune
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  # A folder that other packages also hold stays, as it should.
  [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" > /dev/null 2>&1 && continue
  fail "$path is left after removing the package"
done < "$work/installed"
echo "package test: installed, tried and removed $deb without leftovers"
