#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, or the packages named as
# arguments. As root it installs what is missing; otherwise it prints the exact command to
# run and fails.
set -euo pipefail
# Unversioned names where Debian has them, so the list holds for the next compiler release:
# libclang-rt-dev is the sanitizer and libFuzzer runtime of the default clang. binutils gives
# objcopy, which strips the viewer image; ninja-build makes builds quieter and faster; less is
# what bench/ measures against; g++-multilib lets g++ build KIVO.EXE (-m16) and dosbox runs
# it in the tests. dpkg-dev (dpkg-shlibdeps) and file are what make deb needs to declare the
# package's dependencies; time (/usr/bin/time) measures configqz's peak memory in the tests;
# ncurses-term holds the terminfo entries beyond the common few, which the screen writer's
# tests drive one by one.
need=(cmake ninja-build make g++ clang libclang-rt-dev binutils pkg-config libncurses-dev
      libgtest-dev libvterm-dev less g++-multilib dosbox dpkg-dev file time ncurses-term)
# With arguments, those packages instead (the benchmarks' own needs: bench/run; debootstrap,
# for the test that runs a document on Debian 11: scripts/debian-root.sh).
[ $# -gt 0 ] && need=("$@")
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
