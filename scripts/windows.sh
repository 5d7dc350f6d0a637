#!/usr/bin/env bash
# Builds Harlune for 64-bit Windows on Debian with MinGW-w64 (wxWidgets,
# libpng and libarchive from Debian's own sources, built once and cached by
# scripts/windows-deps.sh), makes the portable zip and the installer, and
# tests them under Wine: the core tests; every real cell converted to every
# other level, byte for byte as the Linux build makes it; a batch with -j 2;
# harlune-info --json; a delivery of archives checked, listed and converted
# as on Linux, and a damaged zip at -j 1 and -j 2; the refusals and exit statuses; a conversion typed into the
# window under Xvfb (its picture in build-windows), and a check of an archive
# picked from its View menu; the installer's silent install and uninstall.
# Needs root (or sudo) and apt; installs what is missing first.
# HARLUNE_WINDOWS_WINDOW=OFF builds and tests the command-line programs
# alone, without wxWidgets, the window, the zip or the installer.
# Usage: windows.sh [build]: `build` builds the libraries and the programs
# and stops, needing nothing of the Linux build (CI builds so beside the
# Linux steps, then runs the whole script, which finds them built).
set -euo pipefail
cd "$(dirname "$0")/.."
part=${1:-all}
case $part in
  all | build) ;;
  *)
    echo "Usage: $0 [build]" >&2
    exit 2
    ;;
esac
source scripts/packages.sh
packages=("${BUILD_PACKAGES[@]}" "${WINDOWS_BUILD_PACKAGES[@]}")
[ "$part" = build ] || packages+=("${WINDOWS_TEST_PACKAGES[@]}")
bash scripts/ensure-packages.sh "${packages[@]}"
window=${HARLUNE_WINDOWS_WINDOW:-ON}
prefixes=$(HARLUNE_WINDOWS_WINDOW=$window bash scripts/windows-deps.sh | tail -2)
prefix=$(head -1 <<< "$prefixes")
jobs=$(nproc)

echo "== Windows build"
windows=build-windows
wx_config=()
[ "$window" = OFF ] || wx_config=(-DwxWidgets_CONFIG_EXECUTABLE="$prefix/bin/wx-config")
cmake -S . -B "$windows" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DHARLUNE_WINDOWS_PREFIX="${prefixes//$'\n'/;}" \
  -DHARLUNE_WINDOW="$window" "${wx_config[@]}" > /dev/null
targets=(windows_tests harlune-convert harlune-info harlune-check)
[ "$window" = OFF ] || targets+=(windows-packages)
cmake --build "$windows" --target "${targets[@]}" -j "$jobs" > /dev/null
convert_exe=$PWD/$windows/cli/harlune-convert.exe
info_exe=$PWD/$windows/cli/harlune-info.exe
check_exe=$PWD/$windows/cli/harlune-check.exe
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")
installer=$PWD/$windows/harlune-$version-windows-x64-setup.exe
zip=$PWD/$windows/harlune-$version-windows-x64.zip
echo "== Windows programs built, $SECONDS s"
[ "$part" = build ] && exit 0

echo "== Linux programs to compare with"
# The tree scripts/test.sh built and tested, when there is one, taken as it
# is: configured again with other options it would be built again. A new
# tree is made without tests.
linux=${HARLUNE_BUILD_DIR:-build}
[ -f "$linux/CMakeCache.txt" ] ||
  cmake -S . -B "$linux" -DCMAKE_BUILD_TYPE=Release -DHARLUNE_TESTS=OFF -DHARLUNE_BENCHMARKS=OFF > /dev/null
cmake --build "$linux" --target harlune-convert harlune-info harlune-check harlune-sample -j "$jobs" > /dev/null
linux_convert=$PWD/$linux/cli/harlune-convert
linux_info=$PWD/$linux/cli/harlune-info
linux_check=$PWD/$linux/cli/harlune-check

work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEARCH=win64
# No offer to install Mono or Gecko: nothing here needs them, and nobody
# would answer.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine keeps a Windows name on this side in the locale's encoding: under a
# bare machine's C locale a name outside ASCII (the tests' "höhe-α.dt2")
# cannot be made at all. Windows users have no such locale; UTF-8 is what
# makes Wine's names stand for theirs.
export LC_ALL=C.UTF-8
wine=/usr/lib/wine/wine64
cleanup() {
  /usr/lib/wine/wineserver -k 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "windows test FAILED: $*" >&2
  exit 1
}
# A Windows program's status; its output with Windows line ends made Unix ones.
run() { timeout 600 "$wine" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }
status_of() {
  local status=0
  "$@" > /dev/null 2>&1 || status=$?
  echo "$status"
}
timeout 300 "$wine" wineboot -i > /dev/null 2>&1

echo "== Core tests under Wine"
# Names with control characters cannot exist on Windows.
run "$PWD/$windows/tests/windows/windows_tests.exe" --gtest_brief=1 \
  --gtest_filter=-CommandLine.PathsArePrintedEscaped | tail -3

echo "== Every real cell to every other level, as on Linux"
mkdir -p "$work/windows" "$work/linux"
converted=0
for cell in "$PWD"/tests/data/real/*.dt[0-2]; do
  for level in 0 1 2; do
    [ "${cell: -1}" = "$level" ] && continue
    name=$(basename "${cell%?}")$level
    run "$convert_exe" -q "$cell" "$work/windows/$name" || fail "harlune-convert.exe $cell -> level $level"
    "$linux_convert" -q "$cell" "$work/linux/$name"
    cmp -s "$work/windows/$name" "$work/linux/$name" || fail "$name differs from the Linux build's"
    converted=$((converted + 1))
  done
done
echo "$converted conversions byte for byte equal"

echo "== A batch with -j 2"
run "$convert_exe" -q -j 2 --level 2 -o "$work/batch-windows" "$PWD/tests/data/real" > /dev/null ||
  fail "the batch failed"
"$linux_convert" -q -j 2 --level 2 -o "$work/batch-linux" "$PWD/tests/data/real" 2> /dev/null
diff -r "$work/batch-windows" "$work/batch-linux" > /dev/null || fail "the batch's cells differ from Linux's"

echo "== harlune-info --json"
# Standard output only: Wine may say something of its own on standard error.
for cell in "$PWD"/tests/data/real/*.dt[0-2]; do
  windows_json=$(timeout 600 "$wine" "$info_exe" --json "$cell" 2> "$work/info-stderr" | tr -d '\r') || true
  linux_json=$("$linux_info" --json "$cell")
  [ "$windows_json" = "$linux_json" ] || fail "harlune-info.exe --json $cell differs from Linux's:
$windows_json
$(cat "$work/info-stderr")
Linux: $linux_json"
done

echo "== A delivery of archives, as on Linux"
# A cell in each kind of archive; one loose beside them, whose seam with the
# zip's cell is checked; a cell with a damaged record. The programs run in
# the delivery's folder on names given alike to both systems.
linux_sample=$PWD/$linux/cli/harlune-sample
delivery=$work/delivery
for longitude in 10 11 12 13 14; do
  mkdir -p "$work/cells/e0$longitude"
  "$linux_sample" "$work/cells/e0$longitude/n45.dt0" --level 0 --lines 121 --points 121 --lon "$longitude" \
    --no-void > /dev/null
done
mkdir -p "$delivery"
cp -r "$work/cells/e011" "$delivery/"
(cd "$work/cells" && zip -qr "$delivery/tiles.zip" e010)
tar -cf "$delivery/tiles.tar" -C "$work/cells" e012
tar -czf "$delivery/tiles.tar.gz" -C "$work/cells" e013
gzip -c "$work/cells/e014/n45.dt0" > "$delivery/n45.dt0.gz"
cp "$PWD/tests/data/real/w122_n37.dt0" "$delivery/damaged.dt0"
printf '\377' | dd of="$delivery/damaged.dt0" bs=1 seek=4000 conv=notrunc status=none
# Standard output and the exit status of a Windows program and of its Linux
# build, run in the delivery; `$filter` takes what the Windows one prints.
same_output() {
  local windows_said linux_said windows_status=0 linux_status=0
  windows_said=$(cd "$delivery" && timeout 600 "$wine" "$1" "${@:3}" 2> "$work/stderr" | tr -d '\r' | $filter) ||
    windows_status=$?
  linux_said=$(cd "$delivery" && "$2" "${@:3}" 2> /dev/null) || linux_status=$?
  [ "$windows_said" = "$linux_said" ] && [ "$windows_status" = "$linux_status" ] ||
    fail "$(basename "$1") ${*:3}: status $windows_status, Linux's $linux_status; it printed:
$windows_said
$(cat "$work/stderr")
Linux's:
$linux_said"
}
filter=cat
for archive in tiles.zip tiles.tar tiles.tar.gz n45.dt0.gz; do
  same_output "$info_exe" "$linux_info" --json "$archive"
done
# The delivery folder searched: Windows names what it finds in a folder with
# its own separator, a backslash ("\\" in JSON), the one difference allowed.
linux_separators() { sed 's,\\\\,/,g'; }
filter=linux_separators
same_output "$check_exe" "$linux_check" --json .
windows_status=0
(cd "$delivery" && run "$convert_exe" -q -j 2 --level 1 -o "$work/converted-windows" .) > /dev/null ||
  windows_status=$?
linux_status=0
(cd "$delivery" && "$linux_convert" -q -j 2 --level 1 -o "$work/converted-linux" .) 2> /dev/null || linux_status=$?
[ "$windows_status" = "$linux_status" ] && diff -r "$work/converted-windows" "$work/converted-linux" > /dev/null ||
  fail "the delivery converted: status $windows_status, Linux's $linux_status, or the cells differ from Linux's"

echo "== A damaged zip whose stated sizes lie, at -j 1 and -j 2, as on Linux"
# Each Windows worker reads the archive afresh up to its entry, where Linux
# unpacks the entries in order: an entry must be the same one either way.
cp "$PWD/fuzz/corpus/archive/damaged-zip-stated-sizes" "$work/lying.zip"
program_lines() { grep -E '^(lying\.zip|    |[0-9]+ converted)'; }
for jobs in 1 2; do
  windows_status=0
  windows_said=$(cd "$work" && run "$convert_exe" -q -j "$jobs" --level 1 -o "lying-windows-$jobs" lying.zip) ||
    windows_status=$?
  linux_status=0
  linux_said=$(cd "$work" && "$linux_convert" -q -j "$jobs" --level 1 -o "lying-linux-$jobs" lying.zip 2>&1) ||
    linux_status=$?
  [ "$windows_status" = "$linux_status" ] &&
    [ "$(program_lines <<< "$windows_said")" = "$(program_lines <<< "$linux_said")" ] ||
    fail "harlune-convert.exe -j $jobs on a damaged zip: status $windows_status, Linux's $linux_status; it said:
$windows_said
Linux's:
$linux_said"
done

echo "== Refusals and exit statuses, as on Linux"
cell=$PWD/tests/data/real/w122_n37.dt0
printf 'not a cell\n' > "$work/text.dt1"
head -c 5000 "$cell" > "$work/short.dt0"
cp "$cell" "$work/taken.dt1"
refusals=(
  "$work/none.dt1|$work/out-none.dt2"
  "$work/text.dt1|$work/out-text.dt2"
  "$work/short.dt0|$work/out-short.dt2"
  "$cell|$work/taken.dt1"
  "--level|9"
  "--no-such-option"
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r -a arguments <<< "$refusal"
  windows_status=0
  windows_said=$(run "$convert_exe" "${arguments[@]}") || windows_status=$?
  linux_status=0
  linux_said=$("$linux_convert" "${arguments[@]}" 2>&1) || linux_status=$?
  [ "$windows_status" = "$linux_status" ] ||
    fail "harlune-convert.exe ${arguments[*]}: status $windows_status, Linux's $linux_status"
  [ "$(head -1 <<< "$windows_said")" = "$(head -1 <<< "$linux_said")" ] ||
    fail "harlune-convert.exe ${arguments[*]} said: $windows_said"
done
status=0
said=$(run "$convert_exe" "$cell" "$work/NUL.dt2") || status=$?
[ "$status" = 1 ] && grep -q "a device name Windows keeps in every folder" <<< "$said" ||
  fail "a device name as the output: status $status, $said"

if [ "$window" = OFF ]; then
  echo "Windows command-line programs built and tested"
  exit 0
fi

echo "== The zip"
unzip -Z1 "$zip" | sort | tr '\n' ' ' | grep -x > /dev/null \
  "harlune-$version-windows-x64/ harlune-$version-windows-x64/LICENSE.txt harlune-$version-windows-x64/harlune-check.exe harlune-$version-windows-x64/harlune-convert.exe harlune-$version-windows-x64/harlune-info.exe harlune-$version-windows-x64/harlune.exe " ||
  fail "the zip holds: $(unzip -Z1 "$zip" | tr '\n' ' ')"

echo "== The window, under Xvfb"
# A conversion as a user makes it: paths typed into the two fields, Return.
display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1024x600x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2> /dev/null || true; cleanup' EXIT
export DISPLAY=$display
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
"$wine" "$PWD/$windows/app/harlune.exe" > /dev/null 2>&1 &
window_id=
for _ in $(seq 120); do
  window_id=$(xdotool search --name '^Harlune$' 2> /dev/null | head -1) && [ -n "$window_id" ] && break
  sleep 0.5
done
[ -n "$window_id" ] || fail "harlune.exe opened no window titled Harlune"
sleep 1
xdotool windowmove "$window_id" 0 0
sleep 0.5
xdotool mousemove --window "$window_id" 250 65 click 1
xdotool type --delay 5 "$(windows_path "$cell")"
xdotool key Tab
xdotool mousemove --window "$window_id" 250 154 click 1
xdotool key ctrl+a
xdotool type --delay 5 "$(windows_path "$work/window.dt2")"
xdotool key Return
for _ in $(seq 60); do [ -f "$work/window.dt2" ] && break; sleep 0.5; done
sleep 1
cmp -s "$work/window.dt2" "$work/linux/w122_n37.dt2" || fail "the window's conversion differs from Linux's"
sleep 2
import -window root "$PWD/$windows/harlune-windows.png"

echo "== View > Check cells, under Xvfb"
# An archive picked as a user picks it: View > Check cells, "Archive or
# cell...", its path typed into the file dialog. The report, copied with
# "Copy report", holds the error harlune-check finds in it on Linux.
mkdir -p "$work/picked/w122"
cp "$delivery/damaged.dt0" "$work/picked/w122/n37.dt0"
(cd "$work/picked" && zip -qr "$work/picked.zip" w122)
finding=$("$linux_check" "$work/picked.zip" | grep record-checksum) || true
# One window of that name whose id is not $2, waited for.
window_named() {
  local id
  for _ in $(seq 60); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | grep -vx "${2:-none}" | head -1) &&
      [ -n "$id" ] && echo "$id" && return 0
    sleep 0.5
  done
  return 1
}
xdotool mousemove --window "$window_id" 250 65 click 1
xdotool key alt+v
sleep 0.5
xdotool key c
question=$(window_named "Check cells") || fail "View > Check cells asked nothing"
sleep 1
xdotool key Tab Return
window_named "Archive or cell to check" > /dev/null || fail "no file dialog to pick an archive in"
sleep 1
xdotool type --delay 5 "$(windows_path "$work/picked.zip")"
xdotool key Return
report=$(window_named "Check cells" "$question") || fail "no report of the check"
# Copy report, at the report's bottom left, does nothing until the check
# has ended: clicked until the clipboard holds the rows.
copied=
for _ in $(seq 60); do
  eval "$(xdotool getwindowgeometry --shell "$report")"
  xdotool mousemove --window "$report" 40 $((HEIGHT - 24)) click 1
  sleep 1
  copied=$(xclip -o -selection clipboard 2> /dev/null | tr -d '\r') || true
  [ -n "$copied" ] && break
done
picked=$(windows_path "$work/picked.zip")
[ -n "$finding" ] && grep -qxF "$finding" <<< "${copied//"$picked"/$work/picked.zip}" ||
  fail "the window's check of an archive reported: $copied
harlune-check on Linux: $finding"
xdotool key Escape
xdotool key --window "$window_id" ctrl+q
sleep 1

echo "== The installer, silently"
installed="$WINEPREFIX/drive_c/Program Files/Harlune"
menu_entry="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Harlune.lnk"
environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Harlune'
open_with_key='HKLM\Software\Classes\Applications\harlune.exe'
run "$installer" /S > /dev/null || fail "the installer failed"
for program in harlune.exe harlune-convert.exe harlune-info.exe harlune-check.exe uninstall.exe; do
  [ -f "$installed/$program" ] || fail "$program is not installed"
done
[ -f "$menu_entry" ] || fail "no Start-menu entry"
run reg query "$environment" /v Path | grep -i 'Program Files\\Harlune' > /dev/null || fail "the programs are not on the PATH"
run reg query "$open_with_key\\shell\\open\\command" > /dev/null || fail "no Open with Harlune"
for program in harlune-convert harlune-check; do
  [ "$(run "$installed/$program.exe" --version)" = "$program $version" ] || fail "the installed $program.exe does not run"
done
run "$installed/harlune-convert.exe" -q "$cell" "$work/installed.dt2" && cmp -s "$work/installed.dt2" "$work/linux/w122_n37.dt2" ||
  fail "the installed harlune-convert.exe converts wrongly"

echo "== The uninstaller, silently"
# It copies itself away and runs from there, so its end is waited for.
run "$installed/uninstall.exe" /S > /dev/null
deadline=$((SECONDS + 120))
while [ -e "$installed" ] && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
[ ! -e "$installed" ] || fail "the install folder is left: $(ls "$installed")"
[ ! -e "$menu_entry" ] || fail "the Start-menu entry is left"
run reg query "$environment" /v Path | grep -i 'Program Files\\Harlune' > /dev/null && fail "the PATH entry is left"
[ "$(status_of run reg query "$uninstall_key")" != 0 ] || fail "the uninstall entry is left"
[ "$(status_of run reg query "$open_with_key")" != 0 ] || fail "Open with Harlune is left"

echo "Windows build and tests passed: $(du -h "$installer" | cut -f1) installer, $(du -h "$zip" | cut -f1) zip"
