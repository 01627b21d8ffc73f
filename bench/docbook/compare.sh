#!/usr/bin/env bash
# Runs the DocBook stylesheets over the test book with kestro and with xsltproc and
# compares the outputs byte for byte, apart from the names generate-id() makes.
#
#   bench/docbook/compare.sh [KESTRO] [CHAPTERS]
#
# KESTRO defaults to build/release/kestro.  Without CHAPTERS the hand-written
# book.xml is used; with it, a book of that many chapters made by make-book.py.
# Stylesheets: html/docbook.xsl, fo/docbook.xsl and html/chunk.xsl (chunks written once
# beside the main output and once into a directory named by base.dir; the set of files and each
# file are compared).  Each processor's generated identifiers are replaced by
# sequence numbers in order of first appearance (normalise-ids.py) before comparing.
#
# Environment: DOCBOOK_XSL (stylesheet directory), LIMIT (seconds per run, default
# 300), KEEP=1 keeps the scratch directory and prints its path, KESTRO_IDS the shape
# of the identifiers the program under test generates (a name normalise-ids.py knows
# or a regular expression; default kestro).
# Exit status: 0 when every output is the same, 1 when any differs or a kestro run
# fails, 2 when the comparison cannot be made (missing tool, failing xsltproc).
set -uo pipefail

source "$(cd "$(dirname "$0")" && pwd)/common.sh"
kestro="${1:-$here/../../build/release/kestro}"
check_tools "$kestro"
kestro="$(cd "$(dirname "$kestro")" && pwd)/$(basename "$kestro")"

work="$(mktemp -d)"
if [[ "${KEEP:-}" == 1 ]]; then
  echo "scratch directory: $work"
else
  trap 'rm -rf "$work"' EXIT
fi
kestro_ids="${KESTRO_IDS:-kestro}"
book="$(book_path "$work" "${2:-}")" || exit 2
mkdir -p "$work/kestro" "$work/xsltproc"

# excerpt A B : where two normalised files first differ, with a little context.
excerpt() {
  python3 - "$1" "$2" <<'PY'
import sys
a, b = (open(p, 'rb').read().decode('latin-1') for p in sys.argv[1:3])
n = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
line = a.count('\n', 0, n) + 1
show = lambda t: repr(t[max(0, n - 60):n + 100])[1:-1]
print('    first difference at byte %d (line %d); sizes %d and %d' % (n, line, len(a), len(b)))
print('    kestro:   ...' + show(a))
print('    xsltproc: ...' + show(b))
PY
  diff <(fold -w 200 "$1") <(fold -w 200 "$2") | head -n 6 | sed 's/^/    | /'
}

failures=0
# The directory a run starts in, below the processor's own one (empty: that one).
rundir=

# run_one PROC NAME STYLESHEET OUT [NAME VALUE]... : one transform; prints nothing
# and returns 0 when it worked, else prints why.
run_one() {
  local proc="$1" name="$2" xsl="$3" out="$4"
  shift 4
  command_for "$proc" "$out" "$book" "$xsl" "$@"
  run_timed "$work/$proc${rundir:+/$rundir}" "$work/$proc/$name.stdout" "$work/$proc/$name.stderr"
  if ((run_status != 0)); then
    echo "$proc $(describe_failure "$run_status" "$work/$proc/$name.stderr")"
    return 1
  fi
  return 0
}

# Single-file stylesheets.
for sheet in html/docbook.xsl fo/docbook.xsl; do
  name="${sheet//\//-}"
  name="${name%.xsl}"
  xsl="$docbook/$sheet"
  printf '%-18s ' "$sheet"
  if ! why=$(run_one xsltproc "$name" "$xsl" "$work/xsltproc/$name.out"); then
    echo "cannot compare: $why"; exit 2
  fi
  if ! why=$(run_one kestro "$name" "$xsl" "$work/kestro/$name.out"); then
    echo "FAILED: $why"; failures=$((failures + 1)); continue
  fi
  if [[ ! -s "$work/kestro/$name.out" ]]; then
    echo "FAILED: kestro exited 0 but wrote no output"; failures=$((failures + 1)); continue
  fi
  nk=$(python3 "$here/normalise-ids.py" "$kestro_ids" "$work/norm/kestro" "$work/kestro/$name.out")
  nx=$(python3 "$here/normalise-ids.py" xsltproc "$work/norm/xsltproc" "$work/xsltproc/$name.out")
  if cmp -s "$work/norm/kestro/$name.out" "$work/norm/xsltproc/$name.out"; then
    echo "same ($(stat -c %s "$work/xsltproc/$name.out") bytes, $nx generated ids)"
  else
    echo "differs (generated ids: kestro $nk, xsltproc $nx)"
    excerpt "$work/norm/kestro/$name.out" "$work/norm/xsltproc/$name.out"
    failures=$((failures + 1))
  fi
done

# Chunked HTML: one file per chapter and section.  compare_chunks LABEL WITH_BASE_DIR:
# with WITH_BASE_DIR=0 each processor runs inside its chunk directory and the chunks
# land beside the main output; with 1 the directory is given as base.dir instead.
# (DocBook prefixes base.dir only to the book's own chunk when it writes through
# exsl:document, and names the chunks below it as bare file names; processors that
# also offer another vendor's output element, which DocBook prefers, get base.dir on
# every chunk.  So with base.dir, kestro's further chunks land beside the main output.)
compare_chunks() {
local label="$1" with_base_dir="$2"
local sheet=html/chunk.xsl
printf '%-18s ' "$label"
rm -rf "$work/xsltproc/chunks" "$work/kestro/chunks" "$work/norm/kestro/chunks" "$work/norm/xsltproc/chunks"
mkdir -p "$work/xsltproc/chunks" "$work/kestro/chunks"
local xparams=() kparams=() saved_rundir="$rundir"
if ((with_base_dir)); then
  xparams=(base.dir "'$work/xsltproc/chunks/'")
  kparams=(base.dir "'$work/kestro/chunks/'")
else
  rundir=chunks
fi
if ! why=$(run_one xsltproc chunk "$docbook/$sheet" "" "${xparams[@]}"); then
  echo "cannot compare: $why"; exit 2
fi
if ! why=$(run_one kestro chunk "$docbook/$sheet" "" "${kparams[@]}"); then
  rundir="$saved_rundir"
  echo "FAILED: $why"; failures=$((failures + 1))
  return
fi
rundir="$saved_rundir"
  list() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
  list "$work/xsltproc/chunks" | grep -v '^\.peak$' >"$work/xsltproc/chunk.files"
  list "$work/kestro/chunks" | grep -v '^\.peak$' >"$work/kestro/chunk.files"
  total=$(wc -l <"$work/xsltproc/chunk.files")
  if [[ ! -s "$work/kestro/chunk.files" ]]; then
    echo "FAILED: kestro exited 0 but wrote no chunk files (xsltproc wrote $total)"
    failures=$((failures + 1))
  else
    only_k=$(comm -23 "$work/kestro/chunk.files" "$work/xsltproc/chunk.files" | tr '\n' ' ')
    only_x=$(comm -13 "$work/kestro/chunk.files" "$work/xsltproc/chunk.files" | tr '\n' ' ')
    comm -12 "$work/kestro/chunk.files" "$work/xsltproc/chunk.files" >"$work/common.files"
    # One numbering across all chunks, in file-name order, so that links between
    # chunks must agree too.  (Chunk names are flat; a nested name would clash in
    # the normalised directory, which the base-name check below catches.)
    mapfile -t common <"$work/common.files"
    if [[ $(printf '%s\n' "${common[@]##*/}" | sort | uniq -d | wc -l) -ne 0 ]]; then
      echo "cannot compare: chunk files with the same base name in different directories"; exit 2
    fi
    nk=$(python3 "$here/normalise-ids.py" "$kestro_ids" "$work/norm/kestro/chunks" "${common[@]/#/$work/kestro/chunks/}")
    nx=$(python3 "$here/normalise-ids.py" xsltproc "$work/norm/xsltproc/chunks" "${common[@]/#/$work/xsltproc/chunks/}")
    differing=()
    for f in "${common[@]}"; do
      cmp -s "$work/norm/kestro/chunks/${f##*/}" "$work/norm/xsltproc/chunks/${f##*/}" || differing+=("$f")
    done
    main_same=1
    cmp -s "$work/kestro/chunk.stdout" "$work/xsltproc/chunk.stdout" || main_same=0
    if [[ -z "$only_k$only_x" && ${#differing[@]} -eq 0 && $main_same -eq 1 ]]; then
      echo "same ($total files, $nx generated ids)"
    else
      echo "differs (files: kestro $(wc -l <"$work/kestro/chunk.files"), xsltproc $total;" \
           "generated ids: kestro $nk, xsltproc $nx)"
      [[ -n "$only_k" ]] && echo "    only from kestro: $only_k"
      [[ -n "$only_x" ]] && echo "    only from xsltproc: $only_x"
      ((main_same)) || echo "    the main output (standard output) differs"
      if ((${#differing[@]})); then
        echo "    ${#differing[@]} of ${#common[@]} common files differ: ${differing[*]}"
        excerpt "$work/norm/kestro/chunks/${differing[0]##*/}" "$work/norm/xsltproc/chunks/${differing[0]##*/}"
      fi
      failures=$((failures + 1))
    fi
  fi
}

compare_chunks html/chunk.xsl 0
compare_chunks "chunk + base.dir" 1

if ((failures)); then
  echo "result: $failures of 4 runs differ or fail"
  exit 1
fi
echo "result: all 3 stylesheets give the same output"
