#!/usr/bin/env bash
# Builds, once per version, the Windows (MinGW-w64) libraries the Windows
# programs link statically: libpng and wxWidgets 3.2 for MSW from Debian's
# own source packages, and GoogleTest from Debian's googletest sources; and
# apart from them libarchive with the decompressors it reads zip and tar
# entries with (bzip2, xz's liblzma and zstd from Debian's sources, zlib from
# Debian's libz-mingw-w64-dev).
# Each set goes to a cache folder outside the clone, keyed by its source
# versions, the compiler and its build options, so a second run reuses it:
#   ${HARLUNE_WINDOWS_CACHE:-/var/cache/harlune-windows}/<key>
# The archive libraries have a folder and key of their own: a new libarchive
# does not throw away the half hour that wxWidgets takes, nor the other way.
# Prints the two folders as its last two lines of output: the prefix holding
# include/, lib/ and bin/wx-config, then the archive libraries' prefix. With
# HARLUNE_WINDOWS_WINDOW=OFF it leaves out wxWidgets, the long part: enough
# for the command-line programs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=packages.sh
source "$here/packages.sh"
# Apt's part, the packages and the sources, under the lock other scripts
# installing packages wait for: CI installs the rest beside this build.
hold_apt_lock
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
# text, property grid, ribbon, web view, media or OpenGL, no graphics
# context, archive streams, toolbars, notebooks or pickers, none of the
# dialogs it never opens.
wx_options=(--with-msw --disable-shared --enable-monolithic
  --with-zlib=sys --with-libpng=sys --without-libjpeg --without-libtiff
  --without-expat --without-regex --without-opengl --without-liblzma
  --disable-xrc --disable-html --disable-svg --disable-aui --disable-stc
  --disable-richtext --disable-propgrid --disable-ribbon --disable-webview
  --disable-mediactrl --disable-webrequest
  --disable-sockets --disable-protocols --disable-url --disable-fs_inet --disable-ipc
  --disable-docview --disable-mdi --disable-printarch --disable-postscript --disable-help
  --disable-htmlhelp --disable-mshtmlhelp --disable-grid --disable-dataviewctrl --disable-treelist
  --disable-calendar --disable-datepick --disable-timepick --disable-animatectrl
  --disable-bannerwindow --disable-commandlinkbutton --disable-addremovectrl
  --disable-actindicator --disable-infobar --disable-notifmsg --disable-richmsgdlg
  --disable-richtooltip --disable-rearrangectrl --disable-searchctrl --disable-splash
  --disable-tipdlg --disable-wizarddlg --disable-treebook --disable-toolbook --disable-listbook
  --disable-choicebook --disable-joystick --disable-sound --disable-debugreport
  --disable-dialupman --disable-secretstore --disable-spellcheck --disable-fswatcher
  --disable-taskbaricon --disable-taskbarbutton --disable-prefseditor --disable-uiactionsim
  --disable-graphics_ctx --disable-zipstream --disable-tarstream --disable-fs_archive
  --disable-arcstream --disable-odcombobox --disable-comboctrl --disable-bmpcombobox --disable-headerctrl
  --disable-splitter --disable-progressdlg --disable-filectrl --disable-toolbar --disable-notebook
  --disable-sash --disable-miniframe --disable-colourpicker --disable-fontpicker --disable-filepicker
  --disable-dirpicker --disable-coldlg --disable-fontdlg --disable-numberdlg --disable-textdlg
  --disable-choicedlg --disable-checklst --disable-dragimage --disable-dbghelp --disable-metafile
  --enable-pch)
# -O1 rather than configure's -O2: the toolkit's code (window layout,
# events, drawing a finished picture) is nowhere near the time a conversion
# or a picture takes, which is Harlune's own code at its own optimization;
# wxWidgets compiles in 30 % less processor time so.
wx_flags=(CFLAGS=-O1 CXXFLAGS=-O1)
png_options=(--disable-shared --enable-static)
# GoogleTest alone: no test uses GoogleMock.
gtest_options=(-Dgtest_disable_pthreads=OFF -DBUILD_GMOCK=OFF)
recipe="$(cat <(echo "${wx_options[*]} ${wx_flags[*]} ${png_options[*]} ${gtest_options[*]}") \
  "$here/wx_unused_sources.py" | sha256sum | cut -c1-12)"
key="wx${wx_version}-png${png_version}-gtest${gtest_version}-gcc${gcc_version}-${recipe}"
key="${key//[^A-Za-z0-9.+_-]/_}"
prefix="$cache/$key"

dsc_of() { echo "$sources/${1}_${2#*:}.dsc"; }
# Each stage leaves a mark when it is done, so a run that was stopped
# (CI's time, a full disk) goes on where it was: make takes up a
# half-built wxWidgets where it stopped.
done_mark() { echo "$1/.$2-built"; }
# Configures a CMake project for Windows, installing into and finding
# libraries in the prefix $1. Ninja rather than make: libarchive's
# configuration alone compiles and links some 480 test programs one after
# another, and each costs less so (a fifth less processor time).
cmake_for_windows() {
  local into=$1
  shift
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/../cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$into" -DHARLUNE_WINDOWS_PREFIX="$into" "$@" >/dev/null
}
# Unpacks a fetched source package into the folder $3 of the work folder.
unpack_source() { rm -rf "$3" && dpkg-source -q -x "$(dsc_of "$1" "$2")" "$3" >/dev/null; }

# Reading zip and tar, gzip, bzip2, xz and zstd, nothing more: no
# encryption, ACLs, extended attributes, XML formats or character-set
# library (MinGW has none; libarchive converts names with Windows' own
# calls), and none of libarchive's programs.
archive_version="$(fetch_source libarchive)"
bzip2_version="$(fetch_source bzip2)"
xz_version="$(fetch_source xz-utils)"
zstd_version="$(fetch_source libzstd)"
release_apt_lock
zlib_version="$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
archive_options=(-DPOSIX_REGEX_LIB=NONE)
for feature in OPENSSL MBEDTLS NETTLE CNG LIBB2 LZ4 LZO LIBXML2 EXPAT PCREPOSIX LIBGCC ICONV ACL XATTR \
  TAR CPIO CAT TEST WERROR; do
  archive_options+=("-DENABLE_$feature=OFF")
done
zstd_options=(-DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_TESTS=OFF
  -DZSTD_MULTITHREAD_SUPPORT=OFF -DZSTD_LEGACY_SUPPORT=OFF)
bzip2_sources=(blocksort huffman crctable randtable compress decompress bzlib)
# Of libarchive's 131 objects, only those that reading zip (every entry
# method it knows), tar, raw entries and gzip needs are built: the members
# a program making cell_archive's calls takes from the whole library, as
# its link map lists them. A new call there that needs another object fails
# the Windows link, naming the symbol; that object goes in this list.
archive_objects=(acl check_magic cryptor entry entry_sparse entry_xattr hmac ppmd8 rb read
  read_add_passphrase read_open_fd read_support_filter_gzip read_support_format_raw
  read_support_format_tar read_support_format_zip string string_sprintf util virtual windows)
archive_recipe="$(echo "${archive_options[*]} ${zstd_options[*]} ${bzip2_sources[*]} ${archive_objects[*]}" |
  sha256sum | cut -c1-12)"
archive_key="libarchive${archive_version}-bzip2${bzip2_version}-xz${xz_version}-zstd${zstd_version}"
archive_key="${archive_key}-zlib${zlib_version}-gcc${gcc_version}-${archive_recipe}"
archive_key="${archive_key//[^A-Za-z0-9.+_-]/_}"
archive_prefix="$cache/$archive_key"

if [ ! -f "$archive_prefix/.complete" ]; then
  echo "Building the Windows archive libraries into $archive_prefix" >&2
  work="$archive_prefix/.work"
  mkdir -p "$work" "$archive_prefix/include" "$archive_prefix/lib"
  cd "$work"
  if [ ! -f "$(done_mark "$archive_prefix" bzip2)" ]; then
    # bzip2's makefile builds its programs and tests too, for the build
    # machine: the library's few files are compiled here directly.
    unpack_source bzip2 "$bzip2_version" bzip2
    (
      cd bzip2
      for source in "${bzip2_sources[@]}"; do $CC -O2 -c "$source.c"; done
      $host-ar rcs "$archive_prefix/lib/libbz2.a" "${bzip2_sources[@]/%/.o}"
      cp bzlib.h "$archive_prefix/include/"
    )
    touch "$(done_mark "$archive_prefix" bzip2)"
  fi
  if [ ! -f "$(done_mark "$archive_prefix" xz)" ]; then
    unpack_source xz-utils "$xz_version" xz
    cmake_for_windows "$archive_prefix" -S xz -B xz/build -DBUILD_SHARED_LIBS=OFF
    cmake --build xz/build --target liblzma -j"$jobs" >/dev/null
    cmake --install xz/build --component liblzma_Development >/dev/null
    touch "$(done_mark "$archive_prefix" xz)"
  fi
  if [ ! -f "$(done_mark "$archive_prefix" zstd)" ]; then
    unpack_source libzstd "$zstd_version" zstd
    cmake_for_windows "$archive_prefix" -S zstd/build/cmake -B zstd/build/windows "${zstd_options[@]}"
    cmake --build zstd/build/windows -j"$jobs" >/dev/null
    cmake --install zstd/build/windows >/dev/null
    touch "$(done_mark "$archive_prefix" zstd)"
  fi
  if [ ! -f "$(done_mark "$archive_prefix" libarchive)" ]; then
    unpack_source libarchive "$archive_version" libarchive
    # Whether zlib wants ZLIB_WINAPI is found by running a test program,
    # which a cross build cannot (CMake 3.25 crashes trying); Debian's zlib
    # for MinGW is built without it.
    cmake_for_windows "$archive_prefix" -S libarchive -B libarchive/build "${archive_options[@]}" \
      -DZLIB_WINAPI=OFF -DZLIB_WINAPI_WITH_LIB="/usr/$host/lib/libz.a"
    objects=("${archive_objects[@]/#/libarchive/CMakeFiles/archive_static.dir/archive_}")
    objects=("${objects[@]/%/.c.obj}")
    cmake --build libarchive/build --target "${objects[@]}" -j"$jobs" >/dev/null
    rm -f "$archive_prefix/lib/libarchive.a"
    $host-ar rcs "$archive_prefix/lib/libarchive.a" "${objects[@]/#/libarchive/build/}"
    cp libarchive/libarchive/archive.h libarchive/libarchive/archive_entry.h "$archive_prefix/include/"
    touch "$(done_mark "$archive_prefix" libarchive)"
  fi
  cd "$here"
  rm -rf "$work"
  touch "$archive_prefix/.complete"
fi

finish() {
  echo "$prefix"
  echo "$archive_prefix"
  exit 0
}
[ -f "$prefix/.complete" ] && finish

echo "Building the Windows libraries into $prefix" >&2
work="$prefix/.work"
mkdir -p "$work"
cd "$work"

if [ ! -f "$(done_mark "$prefix" googletest)" ]; then
  rm -rf "$work/googletest"
  cmake_for_windows "$prefix" -S /usr/src/googletest -B "$work/googletest" "${gtest_options[@]}"
  cmake --build "$work/googletest" -j"$jobs" >/dev/null
  cmake --install "$work/googletest" >/dev/null
  touch "$(done_mark "$prefix" googletest)"
fi

if [ ! -f "$(done_mark "$prefix" png)" ]; then
  unpack_source libpng1.6 "$png_version" png
  (
    cd png
    ./configure -q --host=$host --build=x86_64-linux-gnu --prefix="$prefix" \
      "${png_options[@]}"
    make -s -j"$jobs" install
  ) >/dev/null
  touch "$(done_mark "$prefix" png)"
fi

[ "${HARLUNE_WINDOWS_WINDOW:-ON}" = OFF ] && finish

if [ ! -f "$(done_mark "$prefix" wx)" ]; then
  if [ ! -f wx/build-msw/config.status ]; then
    unpack_source wxwidgets3.2 "$wx_version" wx
    mkdir -p wx/build-msw
    (
      cd wx/build-msw
      ../configure -q --host=$host --build=x86_64-linux-gnu --prefix="$prefix" \
        "${wx_options[@]}" "${wx_flags[@]}" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
    ) >&2
  fi
  # With the parts above configured out, close to half of wxWidgets'
  # sources compile to empty objects, each at the cost of loading the
  # precompiled header: they are left out of the build.
  python3 "$here/wx_unused_sources.py" wx/build-msw
  (
    cd wx/build-msw
    make -s -j"$jobs"
    make -s install
  ) >&2
  touch "$(done_mark "$prefix" wx)"
fi

cd "$here"
rm -rf "$work"
touch "$prefix/.complete"
finish
