#!/usr/bin/env bash
# Builds, once per version, the Windows (MinGW-w64) libraries the Windows
# programs link statically: libpng and wxWidgets 3.2 for MSW from Debian's
# own source packages, and GoogleTest from Debian's googletest sources.
# They go to a cache folder outside the clone, keyed by the source versions,
# the compiler and this script, so a second run reuses them:
#   ${HARLUNE_WINDOWS_CACHE:-/var/cache/harlune-windows}/<key>
# Prints that folder (the prefix holding include/, lib/ and bin/wx-config)
# as its last line of output. With HARLUNE_WINDOWS_WINDOW=OFF it stops
# before wxWidgets, the long part: enough for the command-line programs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=packages.sh
source "$here/packages.sh"
bash "$here/ensure-packages.sh" "${WINDOWS_BUILD_PACKAGES[@]}"

host=x86_64-w64-mingw32
jobs="${HARLUNE_JOBS:-$(nproc)}"
export CC=$host-gcc-posix CXX=$host-g++-posix

# apt-get source needs deb-src entries for the suites the system uses.
deb_src=/etc/apt/sources.list.d/harlune-deb-src.sources
if ! apt-cache showsrc wxwidgets3.2 >/dev/null 2>&1 || [ -z "$(apt-cache showsrc wxwidgets3.2 2>/dev/null)" ]; then
  sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$deb_src"
  apt-get update -qq
fi

cache="${HARLUNE_WINDOWS_CACHE:-/var/cache/harlune-windows}"
sources="$cache/sources"
mkdir -p "$sources"

# Fetches (or finds already fetched) the newest version of a source package
# the mirror serves (an index may name a version it no longer holds) and
# prints that version.
fetch_source() {
  local version
  for version in $(apt-cache showsrc "$1" | sed -n 's/^Version: //p' | sort -Vru); do
    if (cd "$sources" && apt-get source -qq --download-only "$1=$version" >/dev/null 2>&1); then
      echo "$version"
      return 0
    fi
  done
  echo "No version of the source package $1 could be fetched" >&2
  return 1
}
wx_version="$(fetch_source wxwidgets3.2)"
png_version="$(fetch_source libpng1.6)"
gtest_version="$(dpkg-query -W -f='${Version}' googletest)"
gcc_version="$($host-g++-posix -dumpversion)"
# Only what the window uses: no XML resources, HTML, AUI, styled text, rich
# text, property grid, ribbon, web view, media or OpenGL.
wx_options=(--with-msw --disable-shared --enable-monolithic
  --with-zlib=sys --with-libpng=sys --without-libjpeg --without-libtiff
  --without-expat --without-regex --without-opengl --without-liblzma
  --disable-xrc --disable-html --disable-svg --disable-aui --disable-stc
  --disable-richtext --disable-propgrid --disable-ribbon --disable-webview
  --disable-mediactrl --disable-webrequest)
png_options=(--disable-shared --enable-static)
recipe="$(echo "${wx_options[*]} ${png_options[*]}" | sha256sum | cut -c1-12)"
key="wx${wx_version}-png${png_version}-gtest${gtest_version}-gcc${gcc_version}-${recipe}"
key="${key//[^A-Za-z0-9.+_-]/_}"
prefix="$cache/$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# Each stage leaves a mark when it is done, so a run that was stopped
# (CI's time, a full disk) goes on where it was: make takes up a
# half-built wxWidgets where it stopped.
echo "Building the Windows libraries into $prefix" >&2
work="$prefix/.work"
mkdir -p "$work"
cd "$work"
dsc_of() { echo "$sources/${1}_${2#*:}.dsc"; }
done_mark() { echo "$prefix/.$1-built"; }

if [ ! -f "$(done_mark googletest)" ]; then
  cmake -S /usr/src/googletest -B "$work/googletest" \
    -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$work/googletest" -j"$jobs" >/dev/null
  cmake --install "$work/googletest" >/dev/null
  touch "$(done_mark googletest)"
fi

if [ ! -f "$(done_mark png)" ]; then
  rm -rf png
  dpkg-source -q -x "$(dsc_of libpng1.6 "$png_version")" png >/dev/null
  (
    cd png
    ./configure -q --host=$host --build=x86_64-linux-gnu --prefix="$prefix" \
      "${png_options[@]}"
    make -s -j"$jobs" install
  ) >/dev/null
  touch "$(done_mark png)"
fi

if [ "${HARLUNE_WINDOWS_WINDOW:-ON}" = OFF ]; then
  echo "$prefix"
  exit 0
fi

if [ ! -f "$(done_mark wx)" ]; then
  if [ ! -f wx/build-msw/config.status ]; then
    rm -rf wx
    dpkg-source -q -x "$(dsc_of wxwidgets3.2 "$wx_version")" wx >/dev/null
    mkdir -p wx/build-msw
    (
      cd wx/build-msw
      ../configure -q --host=$host --build=x86_64-linux-gnu --prefix="$prefix" \
        "${wx_options[@]}" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
    ) >&2
  fi
  (
    cd wx/build-msw
    make -s -j"$jobs"
    make -s install
  ) >&2
  touch "$(done_mark wx)"
fi

rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
