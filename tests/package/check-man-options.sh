#!/usr/bin/env bash
# The options and exit statuses that --help names (kivo, kivo-guide, configqz and each of its
# commands) against those the manual pages name, both ways. What is extracted from each side
# is printed as a table, one row per item, so a failure shows what differs and where.
#   help:  the option words of the help text (/MONO, @filename, --title, -o), and the numbers
#          after "status" / "Exit status:".
#   man:   the roff source read as text: the tags of OPTIONS and EXIT STATUS (.TP) and the
#          words of SYNOPSIS, per configqz command the synopsis lines of that command.
# Usage: check-man-options.sh BUILD_DIR SOURCE_DIR
set -euo pipefail -f  # -f: items such as /? are words, not patterns
build=$1
source=$2
failures=0

# The roff source as plain text: comments dropped, macro names dropped (an alternating font
# macro joins its arguments, .B and .I keep the blanks), font and character escapes removed.
# Section headings stay as "=SH NAME", paragraph tags as "=TP" before the tag's line.
roff_text() {
  awk '
    /^\.\\"/ { next }
    /^\.SH/ { sub(/^\.SH */, ""); gsub(/"/, ""); print "=SH " $0; next }
    /^\.TP/ { print "=TP"; next }
    /^\.(br|PP|IP|RS|RE|nf|fi|TS|TE|TH)/ { print ""; next }
    /^\.[A-Z][A-Z]?( |$)/ {
      macro = $1; rest = substr($0, length(macro) + 2)
      join = (macro == ".B" || macro == ".I") ? " " : ""
      out = ""; n = 0
      while (length(rest) > 0) {
        sub(/^ +/, "", rest)
        if (rest == "") break
        if (substr(rest, 1, 1) == "\"") {
          end = index(substr(rest, 2), "\""); if (end == 0) end = length(rest)
          arg = substr(rest, 2, end - 1); rest = substr(rest, end + 2)
        } else {
          end = index(rest, " "); if (end == 0) end = length(rest) + 1
          arg = substr(rest, 1, end - 1); rest = substr(rest, end + 1)
        }
        out = out (n++ ? join : "") arg
      }
      print out; next
    }
    { print }
  ' "$1" | sed -e 's/\\f[BIRP]//g; s/\\-/-/g; s/\\&//g; s/\\e/\\/g; s/\\([a-z][a-z]/ /g'
}

# The lines of one section of roff_text's output.
section() { awk -v want="=SH $2" '/^=SH /{on = ($0 == want); next} on' <<<"$1"; }

# The tag lines of a section: the line after each =TP.
tags() { awk '/^=TP/{getline; print}' <<<"$1"; }

# Option words of each style; @word is any list file, and --output is -o.
kivo_words() {
  grep -oE '(^|[][ ,|])(/[A-Za-z?-][A-Za-z-]*|@[a-z]+|HELP|--(help|version))([][ ,|]|$)' |
    sed -E 's/^[][ ,|]//; s/[][ ,|]$//; s/^@.*/@FILE/' | sort -u || true
}
gnu_words() {
  grep -oE '(^|[][ (,|])--?[a-z][a-z0-9-]*' | sed -E 's/^[][ (,|]//; s/^--output$/-o/' |
    sort -u || true
}
statuses() {
  { grep -oiE '(exit status:? [0-9]+( [a-z ]+, [0-9]+)?|status [0-9]+)' || true; } |
    { grep -oE '[0-9]+' || true; } | sort -u
}

row() { printf '%-22s %-8s %-24s %-5s %-5s %s\n' "$@"; }
# compare WHAT KIND "HELP ITEMS" "MAN ITEMS" "EXCEPTIONS": every item on both sides, save the
# named exceptions (item=reason), which are shown in the table with their reason.
compare() {
  local what=$1 kind=$2 help=$3 man=$4 except=$5 item inhelp inman reason
  for item in $(printf '%s\n%s\n' "$help" "$man" | sort -u); do
    inhelp=no; inman=no; reason=
    grep -qxF -- "$item" <<<"$help" && inhelp=yes
    grep -qxF -- "$item" <<<"$man" && inman=yes
    reason=$(tr ';' '\n' <<<"$except" | sed -n "s|^$(sed 's/[][\.*^$/]/\\&/g' <<<"$item")=||p")
    if [ "$inhelp$inman" = yesyes ]; then
      row "$what" "$kind" "$item" yes yes
    elif [ -n "$reason" ]; then
      row "$what" "$kind" "$item" "$inhelp" "$inman" "exception: $reason"
    else
      row "$what" "$kind" "$item" "$inhelp" "$inman" "MISSING"
      failures=$((failures + 1))
    fi
  done
}

row "help text" kind item help man
kivo_man=$(roff_text "$source/docs/kivo.1")
kivo_man_options=$({ section "$kivo_man" SYNOPSIS; tags "$(section "$kivo_man" OPTIONS)"; } |
  kivo_words)
kivo_man_status=$(tags "$(section "$kivo_man" "EXIT STATUS")" | grep -oE '^[0-9]+' | sort -u)
# The viewer's usage text is the PC program's own; it names neither the two options added for
# Unix habits nor any exit status.
kivo_except="--help=a host addition, not in the PC usage text;--version=a host addition, not in"
kivo_except+=" the PC usage text"
status_except="0=the PC usage text names no status;1=the PC usage text names no status"
status_except+=";2=the PC usage text names no status;128=the PC usage text names no status"
for program in kivo kivo-guide; do
  help=$("$build/$program" --help </dev/null)
  man=$kivo_man_options
  # The guide's short form names neither a filespec nor a list file.
  [ "$program" = kivo-guide ] && man=$(grep -vx '@FILE' <<<"$man")
  compare "$program --help" option "$(kivo_words <<<"$help")" "$man" "$kivo_except"
  compare "$program --help" status "$(statuses <<<"$help")" "$kivo_man_status" "$status_except"
done

cq_man=$(roff_text "$source/docs/configqz.1")
cq_synopsis=$(section "$cq_man" SYNOPSIS)
cq_man_status=$(tags "$(section "$cq_man" "EXIT STATUS")" | grep -oE '^[0-9]+' | sort -u)
cq_documented=$(tags "$(section "$cq_man" OPTIONS)" | gnu_words)
all_help=
for command in "" make set info extract; do
  help=$("$build/configqz" $command --help)
  all_help+=$'\n'$(gnu_words <<<"$help")
  compare "configqz $command --help" status "$(statuses <<<"$help" | grep -vx 0 || true)" \
    "$(grep -vx 0 <<<"$cq_man_status")" "1=named by the tool's help only"
  [ -z "$command" ] && continue
  # The command's own synopsis lines: from ".B configqz COMMAND" to the next break.
  synopsis=$(awk -v c="configqz $command" '$0 ~ "^" c { on = 1 } on && /^$/ { on = 0 } on' \
    <<<"$cq_synopsis" | gnu_words)
  compare "configqz $command --help" synopsis "$(gnu_words <<<"$help" |
    grep -vxE -- '-h|--help|--version' || true)" "$synopsis" ""
done
compare "configqz (all helps)" option "$(sort -u <<<"$all_help" | sed '/^$/d')" \
  "$cq_documented" ""
compare "configqz --help" status "$("$build/configqz" --help | statuses)" "$cq_man_status" ""

if [ "$failures" -gt 0 ]; then
  echo "FAILED: $failures items named on one side only" >&2
  exit 1
fi
echo "every option and exit status of --help is in the manual pages, and the other way round"
