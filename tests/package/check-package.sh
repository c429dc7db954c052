#!/usr/bin/env bash
# The Debian package of a build tree, as a user gets it: made by CPack into a scratch folder
# (of the build tree only its install manifest is written), its files listed by dpkg -c and its dependencies read, then
# unpacked by dpkg -x into a scratch root, where the installed configqz makes a DOS document
# with the installed DOS viewer and a native one with the installed kivo, and says what is
# missing when the DOS viewer is not there.
# Usage: check-package.sh BUILD_DIR SOURCE_DIR. Exit status 77 (skipped) without dpkg or
# without a DOS build.
set -euo pipefail
build=$1
source=$2
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }
[ -f "$build/KIVO.EXE" ] || { echo "no KIVO.EXE in $build (no DOS build)"; exit 77; }
scratch=$(mktemp -d /tmp/kivo-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(echo "$scratch"/out/kivo_*_*.deb)
[ -f "$deb" ] || fail "no package in $scratch/out"

listing=$(dpkg -c "$deb")
for file in usr/bin/kivo usr/bin/configqz usr/lib/kivo/KIVO.EXE usr/lib/kivo/kivo-image \
            usr/lib/kivo/kivo-image-shared usr/share/man/man1/kivo.1 \
            usr/share/man/man1/configqz.1 usr/share/doc/kivo/guide.txt; do
  grep -q " \./$file\$" <<<"$listing" || fail "$file is not in the package: $listing"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libstdc++6; do
  grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package: $depends"
done

root=$scratch/root
dpkg -x "$deb" "$root"
configqz=$root/usr/bin/configqz
cd "$scratch"
printf 'first line\nsecond \xe2\x80\x93 line\n' >notes.txt

# A DOS document, from the DOS viewer the package installed.
"$configqz" make notes.txt -o NOTES.EXE --dos 2>make.err || { cat make.err; fail "make --dos"; }
grep -q "U+2013 .* written as -" make.err || fail "no report of the replaced dash: $(cat make.err)"
"$configqz" info NOTES.EXE | grep -q "(MZ header: " || fail "NOTES.EXE is no MZ document"
[ "$("$configqz" extract NOTES.EXE)" = $'first line\nsecond - line' ] || fail "NOTES.EXE text"
cmp -s "$root/usr/lib/kivo/KIVO.EXE" "$build/KIVO.EXE" || fail "the packaged KIVO.EXE differs"

# A native document, from the installed kivo, which still carries the guide.
"$configqz" make notes.txt -o notes 2>/dev/null || fail "make"
[ "$(./notes)" = $'first line\nsecond - line' ] || fail "the native document's text"
"$configqz" extract "$root/usr/bin/kivo-guide" >guide.out || fail "the installed kivo-guide lost its guide"
"$configqz" extract "$build/kivo-guide" | cmp -s - guide.out || fail "the installed guide differs"
cmp -s "$root/usr/share/doc/kivo/guide.txt" "$source/docs/guide.txt" || fail "guide.txt"

# Without the DOS viewer, configqz says so and how to get it.
rm "$root/usr/lib/kivo/KIVO.EXE"
if "$configqz" make notes.txt -o GONE.EXE --dos 2>gone.err; then fail "make --dos without KIVO.EXE"; fi
expected="configqz: make: the DOS viewer is not installed: no $root/usr/bin/KIVO.EXE or"
expected+=" $root/usr/lib/kivo/KIVO.EXE; make dos builds it, or name one with --viewer FILE"
[ "$(cat gone.err)" = "$expected" ] || fail "message: $(cat gone.err)"
[ ! -e GONE.EXE ] || fail "GONE.EXE was written"
echo "package $(basename "$deb") installs and runs"
