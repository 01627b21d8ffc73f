#!/usr/bin/env bash
# Times kestro against xsltproc and Saxon 6 on the DocBook stylesheets, each run a
# whole process (start-up, stylesheet compilation, parsing, transform, output).
#
#   bench/docbook/speed.sh [KESTRO] [CHAPTERS]
#
# KESTRO defaults to build/release/kestro (use an optimised build); CHAPTERS (default
# 40) is the size of the book make-book.py generates for part (a).
#   (a) html/docbook.xsl over the generated book;
#   (b) compilation cost: html/docbook.xsl and fo/docbook.xsl over a one-paragraph
#       article, where loading and preparing the stylesheet is nearly all the work.
# Each figure is the median of RUNS runs (default 3): wall time, measured here to the
# microsecond, and peak resident memory as time(1) reports it.  The ratios are
# kestro's figure over xsltproc's: below 1 means kestro is faster or smaller.  In (a)
# "same" tells whether kestro's output equals xsltproc's once generated identifiers
# are numbered (see compare.sh for the full comparison).
#
# Environment: RUNS, LIMIT (seconds per run, default 300), DOCBOOK_XSL, SAXON_JAR,
# PROCS (default "kestro xsltproc saxon6"), KESTRO_IDS (as for compare.sh).
# Exit status: 0 when every kestro run worked, 1 when one failed, 2 when nothing could
# be measured (missing tool, failing xsltproc).
set -uo pipefail

source "$(cd "$(dirname "$0")" && pwd)/common.sh"
kestro="${1:-$here/../../build/release/kestro}"
chapters="${2:-40}"
runs="${RUNS:-3}"
procs="${PROCS:-kestro xsltproc saxon6}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive number"
check_tools "$kestro"
kestro="$(cd "$(dirname "$kestro")" && pwd)/$(basename "$kestro")"
if [[ " $procs " == *" saxon6 "* ]] && ! { command -v java >/dev/null && [[ -f "$saxon_jar" ]]; }; then
  echo "note: java or $saxon_jar missing; Saxon 6 is left out"
  procs="${procs//saxon6/}"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
book="$(book_path "$work" "$chapters")" || exit 2
trivial="$work/trivial.xml"
echo '<article><para>x</para></article>' >"$trivial"
for p in $procs; do mkdir -p "$work/$p"; done

kestro_failed=0
reference_failed=0

# measure PROC SOURCE STYLESHEET TAG : RUNS runs; sets m_seconds and m_kib to the
# medians, or m_failure to why a run failed.  The output of the last run is kept as
# $work/PROC/TAG.out.
measure() {
  local proc="$1" src="$2" xsl="$3" tag="$4" i seconds=() kibs=()
  m_failure=""
  for ((i = 0; i < runs; i++)); do
    command_for "$proc" "$work/$proc/$tag.out" "$src" "$xsl"
    rm -f "$work/$proc/$tag.out"
    run_timed "$work/$proc" /dev/null "$work/$proc/$tag.err"
    if ((run_status != 0)); then
      m_failure="$(describe_failure "$run_status" "$work/$proc/$tag.err")"
      return
    fi
    if [[ ! -s "$work/$proc/$tag.out" ]]; then
      m_failure="exited 0 but wrote no output"
      return
    fi
    seconds+=("$run_seconds")
    kibs+=("$run_kib")
  done
  read -r m_seconds m_kib < <(python3 - "${#seconds[@]}" "${seconds[@]}" "${kibs[@]}" <<'PY'
import statistics, sys
n = int(sys.argv[1])
values = sys.argv[2:]
print(statistics.median(map(float, values[:n])), statistics.median(map(int, values[n:])))
PY
)
}

# table TAG SOURCE STYLESHEET : one block of the report, a line per processor.
table() {
  local tag="$1" src="$2" xsl="$3" p ks="" kk="" xs="" xk="" same
  printf '  %-10s %10s %11s\n' processor "time (s)" "peak (MiB)"
  for p in $procs; do
    measure "$p" "$src" "$xsl" "$tag"
    if [[ -n "$m_failure" ]]; then
      printf '  %-10s FAILED: %s\n' "$p" "$m_failure"
      [[ "$p" == kestro ]] && kestro_failed=1
      [[ "$p" == xsltproc ]] && reference_failed=1
      continue
    fi
    printf '  %-10s %10.3f %11.1f\n' "$p" "$m_seconds" "$(python3 -c "print($m_kib / 1024)")"
    [[ "$p" == kestro ]] && { ks="$m_seconds"; kk="$m_kib"; }
    [[ "$p" == xsltproc ]] && { xs="$m_seconds"; xk="$m_kib"; }
  done
  if [[ -n "$ks" && -n "$xs" ]]; then
    python3 "$here/normalise-ids.py" "${KESTRO_IDS:-kestro}" "$work/norm/k" "$work/kestro/$tag.out" >/dev/null
    python3 "$here/normalise-ids.py" xsltproc "$work/norm/x" "$work/xsltproc/$tag.out" >/dev/null
    same=no
    cmp -s "$work/norm/k/$tag.out" "$work/norm/x/$tag.out" && same=yes
    python3 -c "print('  kestro/xsltproc: time %.2f, memory %.2f; same output: %s' % ($ks / $xs, $kk / $xk, '$same'))"
  else
    echo "  kestro/xsltproc: - (a run failed)"
  fi
}

echo "book: $chapters chapters, $(( $(stat -c %s "$book") / 1024 )) KiB; median of $runs runs;" \
     "load average at start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo
echo "(a) html/docbook.xsl over the book"
table book-html "$book" "$docbook/html/docbook.xsl"
echo
echo "(b) compilation cost: a one-paragraph article"
for sheet in html/docbook.xsl fo/docbook.xsl; do
  echo " $sheet"
  name="${sheet//\//-}"
  table "trivial-${name%.xsl}" "$trivial" "$docbook/$sheet"
done
echo
echo "load average at end: $(cut -d ' ' -f 1-3 /proc/loadavg)"

((reference_failed)) && { echo "error: xsltproc failed, so there is nothing to compare against" >&2; exit 2; }
((kestro_failed)) && { echo "result: kestro failed on at least one run" >&2; exit 1; }
exit 0
