#!/usr/bin/env bash
# Installs, from Debian's packages, whatever of the build and test tools is
# missing. Usage: ensure-packages.sh PACKAGE...
set -euo pipefail
# shellcheck source=packages.sh
source "$(dirname "$0")/packages.sh"

missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
hold_apt_lock
$sudo apt-get update -qq
# Other builds on the machine may hold the package database for a while.
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" 9>&-
