#!/usr/bin/env bash
# Lists the functions of C++ sources by length in lines (signature to closing brace), longest
# first: `tools/metrics/function_lengths.sh [DIR...] [--over N]` (default DIR src, all lengths).
# Reads the sources with Universal Ctags (its end: field); a lambda is not listed (ctags names it
# __anon...): it counts towards the function it stands in.
set -euo pipefail
over=0
dirs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --over) over="$2"; shift 2 ;;
    *) dirs+=("$1"); shift ;;
  esac
done
[ ${#dirs[@]} -gt 0 ] || dirs=(src)
for dir in "${dirs[@]}"; do
  [ -e "$dir" ] || { echo "function_lengths: no such file or folder: $dir" >&2; exit 2; }
done
command -v ctags >/dev/null || { echo "function_lengths: needs Universal Ctags (apt-get install universal-ctags)" >&2; exit 2; }
ctags -R --languages=C++ --kinds-C++=f --fields=+ne -o - "${dirs[@]}" |
  awk -F'\t' -v over="$over" '$1 !~ /^__anon/ {
      line = ""; end = ""
      for(i = 4; i <= NF; i++) {
        if($i ~ /^line:/) line = substr($i, 6)
        if($i ~ /^end:/) end = substr($i, 5)
      }
      if(line != "" && end != "" && end - line + 1 > over) {
        scope = ""
        for(i = 4; i <= NF; i++) if($i ~ /^(class|struct|namespace):/) { scope = $i; sub(/^[a-z]+:/, "", scope); gsub(/__anon[0-9a-f]+(::)?/, "", scope); if(scope != "") scope = scope "::" }
        printf "%d\t%s:%s\t%s%s\n", end - line + 1, $2, line, scope, $1
      }
    }' | sort -t$'\t' -k1,1nr -k2,2
