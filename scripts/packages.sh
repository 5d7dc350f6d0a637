# The Debian packages each use of the project needs.
# shellcheck disable=SC2034
BUILD_PACKAGES=(build-essential cmake pkg-config libwxgtk3.2-dev librsvg2-bin file libpng-dev libarchive-dev nettle-dev liblzma-dev libzstd-dev libbz2-dev libgdal-dev proj-data)
TEST_PACKAGES=(libgtk-3-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool gdal-bin python3-gdal python3-numpy strace)
SANITIZE_PACKAGES=(clang libclang-rt-14-dev llvm-14)
PACKAGE_PACKAGES=(desktop-file-utils appstream man-db bash-completion xvfb xauth xdotool shared-mime-info libglib2.0-bin)
WINDOWS_BUILD_PACKAGES=(cmake dpkg-dev xz-utils g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev googletest nsis zip)
WINDOWS_TEST_PACKAGES=(wine64 unzip xvfb xauth xdotool xclip imagemagick)
