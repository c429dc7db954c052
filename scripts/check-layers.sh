#!/usr/bin/env bash
# The folders of src/ are layers: a file includes only its own folder and the layers below
# it. The entry (startup) stands on the viewer, the viewer on the commands, the commands on
# the text utilities; the document and the text utilities on the shared record (program),
# and everything on the platform. The logic never names a platform implementation (host/,
# scripted/, dos/); only the entry points (main.cpp, dos_main.cpp) pick the machine. Extended keys appear
# by name.
set -u
src=${1:-$(dirname "$0")/../src}
rank() {
  case $1 in
    platform) echo 0 ;; program) echo 1 ;; text | document) echo 2 ;;
    commands) echo 3 ;; viewer) echo 4 ;; startup) echo 5 ;; *) echo 99 ;;
  esac
}
bad=0
while IFS= read -r file; do
  rel=${file#"$src"/}
  folder=${rel%%/*}
  own=$(rank "$folder")
  while IFS= read -r inc; do
    target=${inc%%/*}
    [ "$target" = "$folder" ] && continue
    if [ "$(rank "$target")" -ge "$own" ]; then
      echo "$rel includes $inc: $target is not below $folder"
      bad=1
    fi
    case $inc in
      platform/host/* | platform/scripted/* | platform/dos/*)
        if [ "$folder" != platform ] && [ "$rel" != startup/main.cpp ] &&
          [ "$rel" != startup/dos_main.cpp ]; then
          echo "$rel includes $inc: the logic reaches the platform through its interfaces only"
          bad=1
        fi ;;
    esac
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -name '*.cpp' -o -name '*.h')
# Extended keys are dispatched by their names (platform/key_codes.h), never by number.
if grep -rnE 'case -[0-9]+|== -[0-9]{2,3}\b' "$src" --include='*.cpp' --exclude-dir=platform; then
  echo "key codes by number above: use the names of platform/key_codes.h"
  bad=1
fi
exit $bad
