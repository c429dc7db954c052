#!/bin/sh
# Prints the code and near-data sizes of a linked DOS image (ELF with the linker's symbols):
#   image_sizes.sh IMAGE.elf [--floor BYTES] [--per-file]
# With --floor, fails when fewer than BYTES of the 64 KiB of code are free. With --per-file
# also the code bytes that each object file kept after the link (from the link map beside the
# image), largest first.
set -eu
elf=$1
shift
floor=0
perfile=
while [ $# -gt 0 ]; do
  case $1 in
    --floor) floor=$2; shift 2 ;;
    --per-file) perfile=1; shift ;;
    *) echo "usage: image_sizes.sh IMAGE.elf [--floor BYTES] [--per-file]" >&2; exit 2 ;;
  esac
done
sym() { printf '%d' "0x$(nm "$elf" | awk -v n="$1" '$3 == n { print $1 }')"; }
code=$(sym __code_end)
data=$(sym __data_end)
bss=$(( $(sym __bss_end) - $(sym __bss_start) ))
heap=$(( $(sym __heap_end) - $(sym __heap_start) ))
stack=$(sym __stack_size)
free=$((65536 - code))
printf '%s: code %d of 65536 bytes, %d free; near data %d, bss %d, heap %d, stack %d (of 65536)\n' \
  "$(basename "$elf")" "$code" "$free" "$data" "$bss" "$heap" "$stack"
if [ "$free" -lt "$floor" ]; then
  echo "$(basename "$elf"): only $free bytes of code free, below the floor of $floor" >&2
  exit 1
fi
if [ -n "$perfile" ]; then
  # A map line names an input section with its address, size and file; long section names
  # put the numbers on the next line. The sections the link dropped are listed first.
  awk '/^Linker script and memory map/ { kept = 1 }
       !kept { next }
       /^ \.text/ && NF == 1 { pending = 1; next }
       /^ \.text/ && NF >= 4 { print $3, $4; pending = 0; next }
       pending && NF == 3 && $1 ~ /^0x/ { print $2, $3 }
       { pending = 0 }' "$elf.map" |
  while read -r size file; do echo "$(printf '%d' "$size") $file"; done |
  awk '{ bytes[$2] += $1 } END { for (f in bytes) if (bytes[f] > 0) printf "%8d  %s\n", bytes[f], f }' |
  sort -rn
fi
