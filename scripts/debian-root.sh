#!/usr/bin/env bash
# Prints the path of a minimal Debian 11 (bullseye) root made by debootstrap, for running a
# document on an older system than the one that made it. The root is made once and kept
# under ${XDG_CACHE_HOME:-~/.cache}/kivo, so that later runs cost nothing; a run with the
# cache empty takes a few minutes. Exits 77, saying why on standard error, where no root
# can be made here: not root, no debootstrap (and none installable), or no Debian mirror.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
suite=bullseye
cache=${XDG_CACHE_HOME:-$HOME/.cache}/kivo
root=$cache/debian11-root

skip() {
  echo "debian-root: $*" >&2
  exit 77
}

[ "$(id -u)" -eq 0 ] || skip "debootstrap and chroot need root"
mkdir -p "$cache"
# One maker at a time; a second run waits and then finds the root made.
exec 9>"$cache/debian11-root.lock"
flock 9
if [ -f "$root/.made-by-kivo" ]; then
  echo "$root"
  exit 0
fi

if ! command -v debootstrap >/dev/null; then
  "$here/install-deps.sh" debootstrap >&2 || skip "debootstrap is not installed and could not be"
fi
# The mirror this machine's apt uses, else debootstrap's own default.
mirror=
for list in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
  [ -f "$list" ] || continue
  mirror=$(awk '/^URIs:/ && $2 !~ /security/ {print $2; exit}
                /^deb / && $2 !~ /security/ {print $2; exit}' "$list")
  [ -n "$mirror" ] && break
done

work=$(mktemp -d "$cache/debian11-root.XXXXXX")
# debootstrap mounts proc and sys inside the root while it installs: whatever it leaves
# mounted is unmounted, and the removal never crosses into another file system.
cleanup() {
  for m in proc sys dev/pts dev; do umount -l "$work/$m" 2>/dev/null || true; done
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
echo "debian-root: making a $suite root in $root (once; a few minutes)" >&2
if ! debootstrap --variant=minbase "$suite" "$work/root" ${mirror:+"$mirror"} \
    >"$work/log" 2>&1; then
  tail -n 5 "$work/log" >&2
  skip "debootstrap could not make a $suite root (no mirror reachable?)"
fi
for m in proc sys dev/pts dev; do umount -l "$work/root/$m" 2>/dev/null || true; done
touch "$work/root/.made-by-kivo"
rm -rf --one-file-system "$root"
mv "$work/root" "$root"
echo "$root"
