#!/usr/bin/env bash
# Installs the Debian packages quarry needs to build and test, when any is missing
# (with sudo when not run as root): the compiler and libraries, clang with its sanitizer
# and libFuzzer runtimes (Debian 12's clang is 14) for the fuzz stage of test.sh, and the
# locales package, from which it generates de_DE.UTF-8, a locale with a decimal comma, so
# that the number formatting is tested under one.
set -euo pipefail

packages=(build-essential cmake ninja-build libsqlite3-dev zlib1g-dev libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev locales)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# locale -a spells it de_DE.utf8.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "Generating the locale de_DE.UTF-8"
  "${sudo_cmd[@]}" localedef -i de_DE -c -f UTF-8 -A /usr/share/locale/locale.alias de_DE.UTF-8
fi
