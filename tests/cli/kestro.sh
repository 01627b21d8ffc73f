#!/usr/bin/env bash
# End-to-end checks of the kestro program: options, standard input, the xml-stylesheet
# instruction, results written beside the target only on success, diagnostics and exit
# statuses.
# $1 is the directory the programs are built in.
set -u

bin="${1:?usage: kestro.sh BUILD-DIR}/kestro"
data="$(cd "$(dirname "$0")/../data/api/kestro" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect NAME STATUS EXPECTED-STDOUT -- ARGS...: compares stdout exactly and the status.
expect() {
  local name="$1" status="$2" expected="$3"
  shift 4
  local actual rc
  actual="$("$bin" "$@" 2>"$work/stderr"; echo "rc=$?")"
  rc="${actual##*rc=}"
  actual="${actual%rc=*}"
  if [[ "$rc" != "$status" ]]; then
    fail "$name: exit status $rc, expected $status; stderr: $(head -3 "$work/stderr")"
  fi
  if [[ "$actual" != "$expected" ]]; then
    fail "$name: output differs"
    diff <(printf '%s' "$expected") <(printf '%s' "$actual") | head -20
  fi
}

# expect_error NAME STATUS PATTERN -- ARGS...: nothing on stdout, one line matching
# PATTERN on stderr (before any usage text).
expect_error() {
  local name="$1" status="$2" pattern="$3"
  shift 4
  local out rc
  out="$("$bin" "$@" 2>"$work/stderr")"
  rc=$?
  if [[ "$rc" != "$status" ]]; then
    fail "$name: exit status $rc, expected $status; stderr: $(head -3 "$work/stderr")"
  fi
  if [[ -n "$out" ]]; then
    fail "$name: unexpected output: $(printf '%s' "$out" | head -3)"
  fi
  if ! head -1 "$work/stderr" | grep -Eq -- "$pattern"; then
    fail "$name: stderr lacks /$pattern/: $(head -3 "$work/stderr")"
  fi
}

books="$data/books.xml"

# --- transforms and options -------------------------------------------------------------

expect "plain transform" 0 "Tide,Stone" -- "$books" "$data/titles.xsl"
expect "parameter" 0 "Tide; Stone" -- -p sep "'; '" "$books" "$data/titles.xsl"
expect "two parameters, last wins" 0 "Tide+Stone" -- -p sep "'-'" -p sep "'+'" "$books" "$data/titles.xsl"
expect "parameter is an expression" 0 "Tide2Stone" -- -p sep "count(//book)" "$books" "$data/titles.xsl"
expect "source from stdin" 0 "Tide,Stone" -- - "$data/titles.xsl" <"$books"
expect "stylesheet from stdin" 0 "Tide,Stone" -- "$books" - <"$data/titles.xsl"
expect "xml-stylesheet instruction" 0 "One,Two" -- -a "$data/pi.xml"
expect "-v with a valid document" 0 "Valid" -- -v "$data/valid.xml" "$data/titles.xsl"
expect "invalid document without -v" 0 "Invalid" -- "$data/invalid.xml" "$data/titles.xsl"
expect_error "-v with an invalid document" 3 "invalid\.xml" -- -v "$data/invalid.xml" "$data/titles.xsl"

actual="$("$bin" -e ISO-8859-1 "$books" "$data/indent.xsl" | od -An -tx1 | tr -d ' \n')"
[[ "$actual" == *"3c733ee93c2f73"* ]] || fail "-e ISO-8859-1: é not written as one Latin-1 byte: $actual"

actual="$("$bin" -u "$books" "$data/html.xsl")"
[[ "$actual" == *'href="x yé.html"'* ]] || fail "-u: URL escaped anyway: $actual"
actual="$("$bin" "$books" "$data/html.xsl")"
[[ "$actual" == *'href="x y%C3%A9.html"'* ]] || fail "HTML URLs not escaped by default: $actual"
[[ "$actual" == *'<META'* ]] || fail "HTML META tag missing by default: $actual"
actual="$("$bin" -m "$books" "$data/html.xsl")"
[[ "$actual" != *'<META'* ]] || fail "-m: META tag still written: $actual"

actual="$("$bin" -i 2 "$books" "$data/indent.xsl")"
[[ "$actual" == $'<r>\n  <s>\xc3\xa9</s>\n</r>' ]] || fail "-i 2: not indented by two: $actual"
actual="$("$bin" "$books" "$data/indent.xsl")"
[[ "$actual" == $'<r>\n<s>\xc3\xa9</s>\n</r>' ]] || fail "default indentation: $actual"

"$bin" -t "$books" "$data/titles.xsl" >"$work/out" 2>"$work/stderr"
grep -q "Total time" "$work/stderr" || fail "-t: no timing on stderr: $(cat "$work/stderr")"
[[ "$(cat "$work/out")" == "Tide,Stone" ]] || fail "-t: result changed"

# The bundled example that scripts/setup runs.
root="$(cd "$(dirname "$0")/../.." && pwd)"
actual="$("$bin" "$root/docs/examples/books.xml" "$root/docs/examples/books.xsl" 2>&1)"
[[ "$(head -1 <<<"$actual")" == "Catalogue (3 books)" ]] || fail "bundled example: $actual"

# --- xsl:message and diagnostics -------------------------------------------------------------

out="$("$bin" "$books" "$data/message.xsl" 2>"$work/stderr")"
[[ "$out" == "done" ]] || fail "xsl:message: result is '$out'"
grep -q "counted 2" "$work/stderr" || fail "xsl:message: not on stderr: $(cat "$work/stderr")"

expect_error "terminating message" 1 "stopped here" -- "$books" "$data/terminate.xsl"
expect_error "bad expression names the stylesheet and line" 1 "broken\.xsl.*line 4" -- "$books" "$data/broken.xsl"
expect_error "malformed source names file and line" 3 "malformed\.xml.*line" -- "$data/malformed.xml" "$data/titles.xsl"
expect_error "missing source" 3 "." -- "$work/none.xml" "$data/titles.xsl"

# --- system-property reads only allowed variables --------------------------------------------

export KESTRO_TEST_VAR=secret OTHER_VAR=other
expect "environment not allowed" 0 "[]" -- "$books" "$data/env.xsl"
expect "environment allowed" 0 "[secret]" -- --allow-env KESTRO_TEST_VAR "$books" "$data/env.xsl"
expect "environment allowed in a list" 0 "[secret]" -- --allow-env=OTHER_VAR,KESTRO_TEST_VAR "$books" "$data/env.xsl"
expect "another variable allowed" 0 "[]" -- --allow-env OTHER_VAR "$books" "$data/env.xsl"
unset KESTRO_TEST_VAR OTHER_VAR

# --- deep recursion runs on the big stack ---------------------------------------------------------

expect "deep recursion" 0 "bottom" -- "$books" "$data/deep.xsl"
expect_error "tiny stack fails cleanly" 1 "." -- --stack-size 256K "$books" "$data/deep.xsl"
# Deeper than 100 000 templates completes on the default stack; endless recursion ends with
# an error naming the template, not a signal (on a smaller stack, so that the check stays
# quick in instrumented builds).
expect "recursion 150 000 deep" 0 "bottom" -- -p depth 150000 "$books" "$data/deep.xsl"
expect_error "endless recursion" 1 "native stack is exhausted" -- --stack-size 16M "$books" \
  "$data/endless.xsl"

# --- limits on one transform ----------------------------------------------------------------------

hostile="$(cd "$(dirname "$0")/../data/engine/hostile" && pwd)"
expect_error "work limit ends an endless call tree" 1 "more than 100000 steps" -- \
  --max-steps 100000 "$books" "$hostile/exponential-call-tree.xsl"
expect_error "string limit ends a doubling string" 1 "past the limit of 65536" -- \
  --max-string-length=65536 "$books" "$hostile/exponential-string-growth.xsl"
expect "limits leave an ordinary transform alone" 0 "Tide,Stone" -- --max-steps 1000 \
  --max-string-length 100 "$books" "$data/titles.xsl"

# --- -o: rename on success, nothing left behind on failure -------------------------------------

expect "output file" 0 "" -- -o "$work/result.txt" "$books" "$data/titles.xsl"
[[ "$(cat "$work/result.txt" 2>/dev/null)" == "Tide,Stone" ]] || fail "-o: file content wrong"
echo "old" >"$work/kept.txt"
expect_error "failed run keeps the old target" 1 "stopped here" -- -o "$work/kept.txt" "$books" "$data/terminate.xsl"
[[ "$(cat "$work/kept.txt")" == "old" ]] || fail "-o: target replaced by a failed run"
expect_error "failed run makes no new target" 1 "stopped here" -- -o "$work/new.txt" "$books" "$data/terminate.xsl"
[[ ! -e "$work/new.txt" ]] || fail "-o: a failed run created the target"
# The result goes to the temporary file as it is made; a failure after much of it was
# written still leaves neither the target nor the temporary file.
expect_error "failed run after a large result" 1 "stopped after the lines" -- \
  -o "$work/late.txt" "$books" "$data/large-then-terminate.xsl"
[[ ! -e "$work/late.txt" ]] || fail "-o: a run failing late created the target"
expect "large output file" 0 "" -- -o "$work/large.txt" "$books" "$data/large.xsl"
"$bin" "$books" "$data/large.xsl" | cmp -s - "$work/large.txt" ||
  fail "-o: a large result differs from the same result on standard output"
leftovers="$(find "$work" -name '.*kestro-*' | wc -l)"
[[ "$leftovers" == 0 ]] || fail "-o: temporary files left behind: $(find "$work" -name '.*kestro-*')"
expect_error "unwritable directory" 4 "cannot" -- -o "$work/no/such/dir/out.txt" "$books" "$data/titles.xsl"

# --- standard output ------------------------------------------------------------------------------

size="$("$bin" "$books" "$data/large.xsl" | wc -c)"
[[ "$size" == 1300000 ]] || fail "large result: $size bytes, expected 1300000"
"$bin" "$books" "$data/large.xsl" 2>"$work/stderr" | head -c 10 >/dev/null
status="${PIPESTATUS[0]}"
[[ "$status" == 4 ]] || fail "closed pipe: exit status $status, expected 4"
grep -q "cannot write the result" "$work/stderr" || fail "closed pipe: no reason given: $(cat "$work/stderr")"

# --- further result documents ---------------------------------------------------------------------
# exsl:document places its files beside the real -o target (not the temporary file the main
# result is written through) and refuses a name outside that directory, writing nothing.
cat >"$work/further.xsl" <<'EOF'
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:param name="href" select="'parts/one.xml'"/>
  <xsl:template match="/">
    <main/>
    <exsl:document href="{$href}" omit-xml-declaration="yes"><part/></exsl:document>
  </xsl:template>
</xsl:stylesheet>
EOF
mkdir -p "$work/further/out"
"$bin" -o "$work/further/out/main.xml" "$books" "$work/further.xsl" 2>"$work/stderr" ||
  fail "exsl:document: exit status $?: $(cat "$work/stderr")"
[[ "$(cat "$work/further/out/parts/one.xml" 2>/dev/null)" == "<part/>" ]] ||
  fail "exsl:document: no parts/one.xml beside the -o target"
"$bin" -o "$work/further/out/second.xml" -p href "'../outside.xml'" "$books" "$work/further.xsl" \
  >/dev/null 2>"$work/stderr" && fail "exsl:document outside the output directory: exit status 0"
[[ -e "$work/further/outside.xml" || -e "$work/further/out/second.xml" ]] &&
  fail "exsl:document outside the output directory: a file was written"
grep -q "lies outside the directory" "$work/stderr" ||
  fail "exsl:document outside the output directory: no reason given: $(cat "$work/stderr")"

# --- command line ----------------------------------------------------------------------------------

help="$("$bin" -? 2>&1)"; rc=$?
[[ $rc == 0 ]] || fail "-?: exit status $rc"
for option in "-a" "-e encoding" "-i integer" "-m" "-o filename" "-p name expression" "-t" "-u" "-v" "-?"; do
  [[ "$help" == *"  $option "* ]] || fail "-?: usage lacks '$option'"
done
[[ "$help" == "Usage: Kestro [options] source stylesheet"* ]] || fail "-?: usage heading: $(head -1 <<<"$help")"

[[ "$help" == *"  --trace "* ]] || fail "-?: usage lacks '--trace'"
expect "trace" 0 "Tide,Stone" -- --trace "$books" "$data/titles.xsl"
grep -qx 'Line 6, Column 39,xsl:for-each, select="books/book": ' "$work/stderr" ||
  fail "--trace: no selection line for xsl:for-each: $(head -5 "$work/stderr")"
grep -qx 'CHARACTERS: Stone' "$work/stderr" || fail "--trace: no generate line for the text"
[[ "$(tail -2 "$work/stderr")" == $'\nENDDOCUMENT' ]] || fail "--trace: log does not end the document"

expect_error "unknown option" 2 "unknown option -z" -- -z "$books" "$data/titles.xsl"
expect_error "one argument" 2 "expected a source and a stylesheet" -- "$books"
expect_error "three arguments" 2 "expected a source and a stylesheet" -- "$books" "$data/titles.xsl" extra
expect_error "-a with two arguments" 2 "expected one source" -- -a "$books" "$data/titles.xsl"
expect_error "dash twice" 2 "cannot be used for both" -- - - </dev/null
expect_error "-p without expression" 2 "-p needs" -- "$books" "$data/titles.xsl" -p sep
expect_error "unknown encoding" 2 "encoding 'NOPE' is not supported" -- -e NOPE "$books" "$data/titles.xsl"
actual="$("$bin" -e UTF-16 "$books" "$data/indent.xsl" | od -An -tx1 | tr -d ' \n')"
[[ "$actual" == "fffe3c0072003e00"* ]] || fail "-e UTF-16: not little-endian with a byte order mark: $actual"
expect_error "-i not a number" 2 "-i needs" -- -i x "$books" "$data/titles.xsl"
expect_error "bad stack size" 2 "stack-size" -- --stack-size 12Q "$books" "$data/titles.xsl"
expect_error "zero step limit" 2 "max-steps" -- --max-steps 0 "$books" "$data/titles.xsl"
expect_error "bad string limit" 2 "max-string-length" -- --max-string-length 1e6 "$books" "$data/titles.xsl"
"$bin" -z >/dev/null 2>"$work/stderr"
grep -q "^Usage: Kestro" "$work/stderr" || fail "unknown option: no usage on stderr"

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "all kestro checks passed"
