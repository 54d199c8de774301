#!/usr/bin/env bash
# Checks that every source file under src/ includes headers only from its own
# layer or from layers below it, and that no core (non-ui) file includes a
# window library header. The layers, lowest first:
#   foundation -> database -> output -> reports -> application
# and demo/, the demo data generator, which sits on the database layer and
# which nothing in the product may include. application/main.cpp is the
# program itself, above every library, windows included.
#   tools/check-layers.sh [SRC_DIR]
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
cd "$src"

rank() {
  case $1 in
    foundation) echo 1 ;;
    database) echo 2 ;;
    output) echo 3 ;;
    reports) echo 4 ;;
    application) echo 5 ;;
    demo) echo 2.5 ;;
    *) echo "" ;;
  esac
}

bad=0
while IFS= read -r file; do
  layer=${file%%/*}
  own=$(rank "$layer")
  if [ -z "$own" ]; then
    echo "$file: not in a layer folder" >&2
    bad=1
    continue
  fi
  case $file in */ui/* | application/main.cpp) own_ui=1 ;; *) own_ui=0 ;; esac
  while IFS= read -r inc; do
    target=${inc%%/*}
    theirs=$(rank "$target")
    [ -n "$theirs" ] || continue # a header beside the file or from outside src/
    case $inc in */ui/*) their_ui=1 ;; *) their_ui=0 ;; esac
    if awk -v a="$theirs" -v b="$own" 'BEGIN { exit !(a > b) }'; then
      echo "$file includes $inc from a higher layer" >&2
      bad=1
    elif [ "$target" = demo ] && [ "$layer" != demo ]; then
      echo "$file includes $inc: the product never includes the demo generator" >&2
      bad=1
    elif [ $their_ui = 1 ] && [ $own_ui = 0 ]; then
      echo "$file includes $inc: a core file never includes window code" >&2
      bad=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort)

if [ $bad = 0 ]; then
  echo "layers: every include points to the same or a lower layer"
fi
exit $bad
