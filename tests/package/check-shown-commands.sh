#!/usr/bin/env bash
# Every command that the README, the guide and configqz(1) show runs as written: each is
# extracted, then run by bash (with pipefail) in a scratch folder of small fixtures, the built
# programs on PATH and ./build naming the build tree, standard input empty and standard output
# a file (so a viewer writes its text, as in a pipe). Each must end with status 0, and a
# viewer or a document must have written its text. Commands
# that need root, a package manager, the source tree or DOSBox are the exceptions below, shown
# in the table with their reason.
#   README.md:  the lines of its indented blocks, a "# comment" cut off; a line indented
#               further continues a comment or a listing, and a line whose first word is a
#               folder ("src/startup/ ...") is a listing, not a command.
#   guide.txt:  the indented lines that start with a program name, up to two blanks.
#   configqz.1: the lines of EXAMPLES.
# Usage: check-shown-commands.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d /tmp/kivo-commands-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failures=0

# Commands that are not run here, and why.
declare -A exceptions=(
  ["make run"]="builds this source tree and opens the viewer in a terminal"
  ["make test"]="is this test suite"
  ["make deb"]="builds the package: tests/package/check-package.sh makes and unpacks it"
  ["sudo apt-get install ./build/kivo_1.0.0_amd64.deb"]="root and a package manager"
  ["sudo apt-get remove kivo"]="root and a package manager"
  ["cmake -S . -B build -DCMAKE_BUILD_TYPE=Release"]="a build of the source tree, as this suite's"
  ["cmake --build build"]="a build of the source tree, as this suite's"
  ["dosbox build-dos/GUIDE.EXE"]="DOSBox in a window: tests/dos runs GUIDE.EXE headless"
)

# A reason that this machine cannot run the command, or nothing.
cannot_run() {
  case $1 in
    *--dos*) [ -f "$build/KIVO.EXE" ] || echo "no DOS build (KIVO.EXE) beside configqz" ;;
  esac
  case $1 in
    "man "*) man -w ls >/dev/null 2>&1 || echo "no manual page for ls on this machine" ;;
  esac
}

extract_readme() {
  awk '
    /^    [^ ]/ {
      line = substr($0, 5); sub(/ +#.*/, "", line); sub(/ +$/, "", line)
      split(line, word, " ")
      if (line != "" && word[1] !~ /\/$/) print FILENAME ":" FNR ":" line
    }
  ' "$1"
}

extract_guide() {
  awk '
    /^  (kivo|kivo-guide|configqz|man) / {
      line = substr($0, 3); sub(/  .*/, "", line); print FILENAME ":" FNR ":" line
    }
  ' "$1"
}

extract_man_examples() {
  awk '
    /^\.SH/ { examples = ($0 ~ /EXAMPLES/); next }
    examples && !/^\./ { print FILENAME ":" FNR ":" $0 }
  ' "$1" | sed -e 's/\\-/-/g; s/\\&//g'
}

# A fresh folder for each page: the files its commands name.
fixtures() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir/bin" "$dir/docs"
  ln -s "$build" "$dir/build"
  for program in kivo kivo-guide configqz; do ln -s "$build/$program" "$dir/bin/$program"; done
  printf 'My notes\nA word to find.\n' >"$dir/notes.txt"
  printf 'first log line\n' >"$dir/a.log"
  printf 'second log line\n' >"$dir/b.log"
  seq 1 40000 >"$dir/big.log"  # three parts of 16,000 lines
  printf 'in a folder\n' >"$dir/docs/readme.txt"
  printf 'notes.txt\na.log\n' >"$dir/files.lst"
  cp "$source/docs/guide.txt" "$source/docs/logo.txt" "$dir/"
}

row() { printf '%-26s %-10s %s\n' "$@"; }
row "where" "result" "command"
for page in README.md docs/guide.txt docs/configqz.1; do
  dir=$scratch/$(basename "$page")
  fixtures "$dir"
  case $page in
    README.md) commands=$(cd "$source" && extract_readme "$page") ;;
    docs/guide.txt) commands=$(cd "$source" && extract_guide "$page") ;;
    *) commands=$(cd "$source" && extract_man_examples "$page") ;;
  esac
  [ -n "$commands" ] || { echo "FAILED: no commands found in $page" >&2; exit 1; }
  while IFS= read -r entry; do
    where=${entry%%:*}:$(cut -d: -f2 <<<"$entry")
    command=$(cut -d: -f3- <<<"$entry")
    if [ -n "${exceptions[$command]+set}" ]; then
      row "$where" "exception" "$command  ($(printf '%s' "${exceptions[$command]}"))"
      continue
    fi
    reason=$(cannot_run "$command")
    if [ -n "$reason" ]; then
      row "$where" "skipped" "$command  ($reason)"
      continue
    fi
    status=0
    (cd "$dir" && PATH="$dir/bin:$PATH" timeout 60 bash -o pipefail -c "$command" \
      </dev/null >"$scratch/out" 2>"$scratch/err") || status=$?
    # A reader that stops early (| head) ends the writer before it by SIGPIPE, as in any
    # shell; the pipeline ran as written.
    if [ "$status" -eq 141 ] && [[ $command == *'|'* ]]; then status=0; fi
    # A viewer or a document writes its text to the file that standard output is.
    viewer='^(\./build/)?kivo|^\./[^/ ]+( |$)'
    if [ "$status" -eq 0 ] && [[ $command =~ $viewer ]] && [ ! -s "$scratch/out" ]; then
      row "$where" "no text" "$command"
      failures=$((failures + 1))
    elif [ "$status" -eq 0 ]; then
      row "$where" "ok" "$command"
    else
      row "$where" "status $status" "$command"
      sed 's/^/    /' "$scratch/err" | head -5
      failures=$((failures + 1))
    fi
  done <<<"$commands"
done

if [ "$failures" -gt 0 ]; then
  echo "FAILED: $failures shown commands do not run as written" >&2
  exit 1
fi
echo "every command shown runs as written"
