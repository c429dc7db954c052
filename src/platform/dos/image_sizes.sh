#!/bin/sh
# Prints the code and near-data sizes of a linked DOS image (ELF with the linker's symbols):
#   image_sizes.sh IMAGE.elf [--per-file]
# With --per-file also the code bytes that each object file kept after the link (from the
# link map beside the image), largest first.
set -eu
elf=$1
sym() { nm "$elf" | awk -v n="$1" '$3 == n { print strtonum("0x" $1) }'; }
code=$(sym __code_end)
data=$(sym __data_end)
bss=$(( $(sym __bss_end) - $(sym __bss_start) ))
heap=$(( $(sym __heap_end) - $(sym __heap_start) ))
stack=$(sym __stack_size)
printf '%s: code %d of 65536 bytes, near data %d + bss %d (heap %d, stack %d)\n' \
  "$(basename "$elf")" "$code" "$data" "$bss" "$heap" "$stack"
if [ "${2:-}" = "--per-file" ]; then
  awk '/^ \.text/ && NF == 1 { name = 1; next }
       /^ \.text/ && NF >= 4 { bytes[$4] += strtonum($3); next }
       name && NF == 3 && $1 ~ /^0x/ { bytes[$3] += strtonum($2) }
       { name = 0 }
       END { for (f in bytes) if (bytes[f] > 0) printf "%8d  %s\n", bytes[f], f }' \
    "$elf.map" | sort -rn
fi
