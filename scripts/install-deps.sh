#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, or the packages named as
# arguments. As root it installs what is missing; otherwise it prints the exact command to
# run and fails.
set -euo pipefail
# With arguments, those packages instead (the benchmarks' own needs: bench/run).
need=(cmake g++ clang make pkg-config libncurses-dev libgtest-dev libvterm-dev
      libbenchmark-dev libclang-rt-14-dev less)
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
