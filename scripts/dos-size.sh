#!/usr/bin/env bash
# Compiles every logic file (and the shared platform files) with the DOS build's flags and
# prints the code, data and bss bytes of each object, their sums, and the size of the logic
# linked from RunProgram with unused sections dropped and shared inline code counted once.
# Fails when an object needs a compiler support routine that a 16-bit program cannot link
# (floating point, 64-bit division) or, with --limit BYTES, when the linked code is larger.
#   scripts/dos-size.sh [--out DIR] [--limit BYTES] [--quiet]
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-dos-size
limit=
quiet=
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --limit) limit=$2; shift 2 ;;
    --quiet) quiet=1; shift ;;
    *) echo "usage: $0 [--out DIR] [--limit BYTES] [--quiet]" >&2; exit 2 ;;
  esac
done
CXX=${DOS_CXX:-g++}
# The DOS build's flags and logic sources, as src/platform/dos/dos.mk has them (DOS_FLAGS="..."
# there adds or overrides flags, to measure what a flag is worth).
if ! command -v make >/dev/null; then
  echo "dos-size: make is needed to read src/platform/dos/dos.mk" >&2
  exit 77
fi
{ read -r -a FLAGS && read -r -a files; } < <(make -s --no-print-directory \
  -f src/platform/dos/dos.mk OUT="$out" print-logic)
mkdir -p "$out"
# The check's object goes to the output folder, never to a device node.
if ! echo 'int x;' | "$CXX" -m16 -x c++ -include cstdint -c -o "$out/m16-check.o" - 2>/dev/null; then
  echo "dos-size: $CXX -m16 cannot compile (install g++-multilib)" >&2
  exit 77
fi
objs=()
for f in "${files[@]}"; do
  o=$out/$(echo "${f#src/}" | tr / _).o
  "$CXX" "${FLAGS[@]}" -c "$f" -o "$o" &
  objs+=("$o")
done
wait
# Routines of libgcc for float, double and long double, and 64-bit division and modulo.
forbidden='^__(u?(div|mod)di3|u?divmoddi4|(add|sub|mul|div|neg|cmp|eq|ne|lt|le|gt|ge|unord)[sdxt]f[23]|fix(uns)?[sdxt]f[sd]i|float(un)?[sd]i[sdxt]f|extend[sdxt]f[sdxt]f2|trunc[sdxt]f[sdxt]f2|pow[sdxt]f2|powi[sdxt]f2)$'
bad=0
[ -n "$quiet" ] || printf '%-34s %7s %7s %7s\n' file code data bss
: >"$out/sizes.txt"
for o in "${objs[@]}"; do
  size -A "$o" | awk -v f="$(basename "$o" .o)" '
    $1 ~ /^\.text/ {t += $2} $1 ~ /^\.(rodata|data|init_array)/ {d += $2} $1 ~ /^\.bss/ {b += $2}
    END {printf "%-34s %7d %7d %7d\n", f, t, d, b}' >>"$out/sizes.txt"
  helpers=$(nm -u "$o" | awk '{print $2}' | grep -E "$forbidden" || true)
  if [ -n "$helpers" ]; then
    echo "dos-size: $(basename "$o" .o) needs" $helpers >&2
    bad=1
  fi
done
[ -n "$quiet" ] || cat "$out/sizes.txt"
awk '{t += $2; d += $3; b += $4} END {printf "%-34s %7d %7d %7d\n", "sum of the objects", t, d, b}' \
  "$out/sizes.txt"
# Linked from the entry sequence: what the program really carries of the logic, with each
# inline function counted once. Code and data each start at offset 0, as in the small model;
# symbols that the platform layer and the runtime provide stay undefined here.
cat > "$out/logic.ld" <<'LD'
ENTRY(_ZN4kivo10RunProgramERNS_7ProgramE)
SECTIONS {
  . = 0;
  .text : { *(.text .text.*) }
  . = 0;
  .data : { *(.rodata .rodata.*) *(.data .data.*) KEEP(*(.init_array .init_array.*)) }
  .bss : { *(.bss .bss.*) *(COMMON) }
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
LD
"$CXX" -m16 -nostdlib -static -no-pie -Wl,--build-id=none -Wl,--gc-sections \
  -Wl,-T,"$out/logic.ld" -Wl,--no-check-sections -Wl,--unresolved-symbols=ignore-all \
  -Wl,--noinhibit-exec -Wl,--no-warn-rwx-segments -o "$out/logic.elf" "${objs[@]}" \
  >"$out/link.txt" 2>&1 || true
read -r code data bss < <(size -A "$out/logic.elf" | awk '
  $1 ~ /^\.text/ {t += $2} $1 ~ /^\.(rodata|data|init_array)/ {d += $2} $1 ~ /^\.bss/ {b += $2}
  END {print t, d, b}')
printf '%-34s %7d %7d %7d\n' "linked from RunProgram" "$code" "$data" "$bss"
if [ -n "$limit" ] && [ "$code" -gt "$limit" ]; then
  echo "dos-size: linked code $code bytes is over the limit of $limit" >&2
  bad=1
fi
exit $bad
