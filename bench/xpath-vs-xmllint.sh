#!/usr/bin/env bash
# Times kestro-xpath against xmllint --xpath on the same generated table document, in
# the same run, parse included: each query is one process per tool per repetition, and
# the best of the repetitions counts. Use an optimised build of kestro-xpath.
#
#   bench/xpath-vs-xmllint.sh [KESTRO-XPATH] [ROWS] [REPETITIONS]
#
# KESTRO-XPATH defaults to build/release/kestro-xpath, ROWS to 100000, REPETITIONS to 3.
# A run that takes longer than LIMIT seconds (environment, default 60) is stopped and
# shown as ">LIMIT"; its ratio is then a lower bound.
# The ratio column is xmllint's time over kestro-xpath's: above 1 means kestro-xpath is
# faster. Scalar results of both tools are printed so that a wrong answer shows.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
kestro="${1:-$here/../build/release/kestro-xpath}"
rows="${2:-100000}"
repetitions="${3:-3}"
limit="${LIMIT:-60}"
make_db="$here/../../shared/bench/xsltmark/make-db"

command -v xmllint >/dev/null || { echo "xmllint is not installed" >&2; exit 1; }
[[ -x "$kestro" ]] || { echo "no kestro-xpath at $kestro" >&2; exit 1; }
[[ -f "$make_db" ]] || { echo "no make-db at $make_db" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
db="$work/db$rows.xml"
python3 "$make_db" "$rows" >"$db"
echo "document: make-db $rows, $(du -h "$db" | cut -f1); best of $repetitions runs"

queries=(
  "positional|/table/row[position() mod 1000 = 1]/id"
  "last|/table/row[last()]/id"
  "value-filter|/table/row[firstname = 'Bob' and state = 'CA']/id"
  "sum|sum(/table/row/zip)"
  "count-filter|count(/table/row[zip > 22010])"
  "union|count(/table/row/firstname | /table/row/lastname)"
  "sibling|count(/table/row[firstname = following-sibling::row[1]/firstname])"
  "preceding-sibling|count(/table/row[state != preceding-sibling::row[1]/state])"
  "string-root|string(/)"
)

# best_time COMMAND...: the shortest wall-clock time of the repetitions, in seconds, or
# ">LIMIT" when a run was stopped.
best_time() {
  local best="" start end elapsed
  for ((r = 0; r < repetitions; r++)); do
    start=$(date +%s%N)
    local status=0
    timeout "$limit" "$@" >/dev/null 2>&1 || status=$?
    end=$(date +%s%N)
    if [[ $status == 124 ]]; then
      echo ">$limit"
      return
    fi
    elapsed=$((end - start))
    if [[ -z "$best" || $elapsed -lt $best ]]; then
      best=$elapsed
    fi
  done
  printf '%d.%03d' $((best / 1000000000)) $(((best / 1000000) % 1000))
}

printf '%-18s %10s %10s %7s  %s\n' query kestro xmllint ratio "results (kestro / xmllint)"
for entry in "${queries[@]}"; do
  name="${entry%%|*}"
  expression="${entry#*|}"
  kestro_time=$(best_time "$kestro" "$expression" "$db")
  xmllint_time=$(best_time xmllint --xpath "$expression" "$db")
  ratio=$(awk -v a="${xmllint_time#>}" -v b="${kestro_time#>}" -v lower="${xmllint_time:0:1}" \
    'BEGIN { if (b > 0) printf "%s%.2f", (lower == ">" ? ">" : ""), a / b; else print "-" }')
  results=""
  case "$expression" in
  count\(* | sum\(*)
    results="$(timeout "$limit" "$kestro" "$expression" "$db" | head -1 || true) / $(timeout "$limit" xmllint --xpath "$expression" "$db" 2>&1 | head -1 || true)"
    ;;
  *)
    results="$(timeout "$limit" "$kestro" "$expression" "$db" | head -1 || true)"
    ;;
  esac
  printf '%-18s %10s %10s %7s  %s\n' "$name" "$kestro_time" "$xmllint_time" "$ratio" "${results:0:60}"
done
