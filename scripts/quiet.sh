#!/usr/bin/env bash
# Runs a build or a test run with its whole output kept in a log file, and shows only what a
# person needs: for a build every line that is not a progress line (a failure, and what the
# DOS build says of its size), for a test run the output of each test that did not pass and
# the summary. The exit status is the command's.
#   scripts/quiet.sh build|test LOG COMMAND...
set -uo pipefail
kind=$1 log=$2
shift 2
mkdir -p "$(dirname "$log")"
"$@" >"$log" 2>&1
status=$?
case $kind in
  build)
    # Ninja's "[12/254] ..." and Makefiles' "[ 45%] ..." progress lines.
    grep -Ev '^\[ *[0-9]+(/[0-9]+|%)\] ' "$log" ;;
  test)
    # From a test that did not pass to the next test's line, then the summary from ctest's
    # "% tests passed" on.
    awk '
      /^ +Start +[0-9]+: / { next }
      /^ *[0-9]+\/[0-9]+ Test +#/ { show = $0 !~ / Passed +[0-9.]+ sec$/ && $0 !~ /\*\*\*Skipped|Not Run.*Disabled/ }
      /^[0-9]+% tests passed/ { show = 1; summary = 1 }
      show || summary' "$log" ;;
esac
if [ $status -ne 0 ]; then
  echo "($kind failed: the whole output is in $log)"
else
  echo "(the whole output is in $log)"
fi
exit $status
