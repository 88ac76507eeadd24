#!/usr/bin/env bash
# Fails when a file under engine/ includes a header of a higher layer.
#
# The engine's layers, from the bottom: wire, connections, session, events,
# then the rooms media, modules and devices, and dll/ at the top. A file
# belongs to the layer of the first folder under engine/ (its tests/ and
# win/ included); a header is found by its bare name among the layers'
# headers, which is why no two layers may hold a header of the same name.
# Headers from outside engine/ (include/, platform/, the system) are not
# layers and are not checked here.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
engine=${1:-$top/engine}

declare -A rank=([wire]=1 [connections]=2 [session]=3 [events]=4
                 [media]=5 [modules]=5 [devices]=5 [dll]=6)
declare -A owner  # header name -> layer
status=0

layer_of() {  # PATH under engine/: sets layer to its layer, or empty
  local rel=${1#"$engine"/}
  local first=${rel%%/*}
  layer=
  if [ -n "${rank[$first]+x}" ] && [ "$first" != "$rel" ]; then layer=$first; fi
}

while IFS= read -r -d '' header; do
  layer_of "$header"
  name=${header##*/}
  if [ -z "$layer" ]; then
    echo "check-layers: $header is in no layer folder" >&2
    status=1
  elif [ -n "${owner[$name]+x}" ] && [ "${owner[$name]}" != "$layer" ]; then
    echo "check-layers: $name is a header of both ${owner[$name]} and $layer" >&2
    status=1
  else
    owner[$name]=$layer
  fi
done < <(find "$engine" -name '*.h' -print0)

while IFS= read -r -d '' file; do
  layer_of "$file"
  if [ -z "$layer" ]; then
    echo "check-layers: $file is in no layer folder" >&2
    status=1
    continue
  fi
  while IFS=: read -r line text; do
    [[ $text =~ include[[:space:]]*[\<\"]([^\">]+) ]] || continue
    name=${BASH_REMATCH[1]##*/}
    target=${owner[$name]:-}
    [ -n "$target" ] || continue
    if [ "${rank[$target]}" -gt "${rank[$layer]}" ]; then
      echo "check-layers: ${file#"$top"/}:$line: $layer includes $name of the higher layer $target" >&2
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file")
done < <(find "$engine" \( -name '*.h' -o -name '*.cpp' \) -print0)

[ $status = 0 ] && echo "check-layers: engine layers ok"
exit $status
