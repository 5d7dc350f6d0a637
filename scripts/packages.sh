# The Debian packages each use of the project needs.
# shellcheck disable=SC2034
BUILD_PACKAGES=(build-essential cmake pkg-config libwxgtk3.2-dev librsvg2-bin file libpng-dev libarchive-dev nettle-dev liblzma-dev libzstd-dev libbz2-dev libgdal-dev proj-data)
TEST_PACKAGES=(libgtk-3-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool gdal-bin python3-gdal python3-numpy python3-yaml strace)
SANITIZE_PACKAGES=(clang libclang-rt-14-dev llvm-14)
PACKAGE_PACKAGES=(desktop-file-utils appstream man-db bash-completion xvfb xauth xdotool shared-mime-info libglib2.0-bin)
WINDOWS_BUILD_PACKAGES=(cmake ninja-build dpkg-dev python3 xz-utils g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev googletest nsis zip)
WINDOWS_TEST_PACKAGES=(wine64 unzip xvfb xauth xdotool xclip imagemagick)
CLUSTER_PACKAGES=(slurm-wlm munge parallel python3-gdal python3-numpy)

# Two of our scripts at once (CI installs the rest while the Windows
# libraries' build fetches its sources) would fail on each other's apt
# lists: one waits for the other here. The lock is held until the script
# ends or calls release_apt_lock, and passed to the scripts it runs; a
# command that may start a daemon (a package's installation) is run with
# descriptor 9 closed, or the daemon would hold the lock for good.
hold_apt_lock() {
  [ -n "${HARLUNE_APT_LOCK_HELD:-}" ] && return 0
  exec 9> /run/lock/harlune-apt.lock
  flock 9
  export HARLUNE_APT_LOCK_HELD=1
  apt_lock_ours=1
}
release_apt_lock() {
  [ "${apt_lock_ours:-}" = 1 ] || return 0
  exec 9>&-
  unset HARLUNE_APT_LOCK_HELD apt_lock_ours
}
