#!/usr/bin/env bash
# End-to-end checks of kestro-xpath: every kind of value and node, escaping, namespace
# bindings, standard input, and the exit codes with their messages.
# $1 is the directory the programs are built in.
set -u

bin="${1:?usage: kestro-xpath.sh BUILD-DIR}/kestro-xpath"
data="$(cd "$(dirname "$0")/../data/cli" && pwd)"
doc="$data/xpath-fixture.xml"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect NAME STATUS EXPECTED-STDOUT -- ARGS...: runs the program, compares stdout exactly
# and the exit status.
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

# expect_error NAME STATUS PATTERN -- ARGS...: nothing on stdout, PATTERN in stderr.
expect_error() {
  local name="$1" status="$2" pattern="$3"
  shift 4
  "$bin" "$@" >"$work/stdout" 2>"$work/stderr"
  local rc=$?
  [[ "$rc" == "$status" ]] || fail "$name: exit status $rc, expected $status"
  [[ -s "$work/stdout" ]] && fail "$name: unexpected output: $(head -c 200 "$work/stdout")"
  grep -q -- "$pattern" "$work/stderr" || fail "$name: stderr lacks '$pattern': $(cat "$work/stderr")"
}

# --- scalar values -------------------------------------------------------------------------
expect boolean-true 0 $'boolean true\n' -- 'count(//*) = 3' "$doc"
expect boolean-false 0 $'boolean false\n' -- 'boolean(//missing)' "$doc"
expect number-integer 0 $'number 3\n' -- 'count(//*)' "$doc"
expect number-fraction 0 $'number 0.5\n' -- '1 div 2' "$doc"
expect number-sum 0 $'number 3\n' -- 'sum(//*/@n)' "$doc"
expect number-nan 0 $'number NaN\n' -- 'number("x")' "$doc"
expect number-infinity 0 $'number -Infinity\n' -- '-1 div 0' "$doc"
# An expression that starts like an option follows "--".
expect dash-expression 0 $'number -3\n' -- -- '-count(//*)' "$doc"
expect number-negative-zero 0 $'number 0\n' -- '-0' "$doc"
expect string-plain 0 $'string 2\n' -- 'string(//*/@n[. = 2])' "$doc"
expect string-empty 0 $'string \n' -- 'string(//missing)' "$doc"
# Backslash, tab, carriage return and newline are escaped; other text is UTF-8.
expect string-escaped 0 $'string tab\\tcr\\rnl\\nend\n' -- 'string(/*/*[2])' "$doc"
expect string-backslash 0 $'string a\\\\b\n' -- 'string(//*/@note)' "$doc"
expect string-utf8 0 $'string Caf\xc3\xa9 \xf0\x9d\x84\x9e\n' -- 'string(/*/*[1])' "$doc"
expect string-literal-backslash 0 $'string x\\\\y\n' -- '"x\y"' "$doc"
# At the top level the context list is empty.
expect top-level-position 0 $'number 0\n' -- 'position()' "$doc"
expect top-level-last 0 $'number 0\n' -- 'last()' "$doc"

# --- node-sets: every kind, in document order, with names and escaped string values --------
doc_text='\\n  Caf\xc3\xa9 \xf0\x9d\x84\x9e\\n  tab\\tcr\\rnl\\nend\\n  \\n'
expect node-set-all-kinds 0 $'node-set 15\n'\
$'root\t\t'"$(printf '%b' "$doc_text")"$'\n'\
$'comment\t\t catalogue \n'\
$'namespace\tp\turn:p\n'\
$'text\t\t\\n  \n'\
$'element\tp:item\tCaf\xc3\xa9 \xf0\x9d\x84\x9e\n'\
$'attribute\tn\t1\n'\
$'attribute\tnote\ta\\\\b\n'\
$'text\t\tCaf\xc3\xa9 \xf0\x9d\x84\x9e\n'\
$'text\t\t\\n  \n'\
$'element\tp:item\ttab\\tcr\\rnl\\nend\n'\
$'attribute\tn\t2\n'\
$'text\t\ttab\\tcr\\rnl\\nend\n'\
$'text\t\t\\n  \n'\
$'processing-instruction\tsort\tby="n"\n'\
$'text\t\t\\n\n' -- -n p=urn:p \
  '//text() | //processing-instruction() | /*/namespace::p | //*/@* | //p:item | //comment() | /' \
  "$doc"
# Reverse axes still print in document order.
expect node-set-reverse-axis 0 $'node-set 2\n'\
$'root\t\t'"$(printf '%b' "$doc_text")"$'\n'\
$'element\tcat\t'"$(printf '%b' "$doc_text")"$'\n' \
  -- '//*/@n[. = 2]/ancestor::node()[position() > 1]' "$doc"
expect node-set-empty 0 $'node-set 0\n' -- '//nothing' "$doc"
# The default namespace declaration gives a namespace node without a name.
expect namespace-nodes 0 $'node-set 3\n'\
$'namespace\txml\thttp://www.w3.org/XML/1998/namespace\n'\
$'namespace\t\turn:default\n'\
$'namespace\tp\turn:p\n' -- '/*/namespace::*' "$doc"

# --- namespaces from -n ----------------------------------------------------------------------
expect prefix-bound 0 $'number 2\n' -- -n q=urn:p 'count(//q:item)' "$doc"
expect prefix-joined-form 0 $'number 2\n' -- -nq=urn:p 'count(//q:item)' "$doc"
expect prefix-other-uri 0 $'number 0\n' -- -n p=urn:other 'count(//p:item)' "$doc"
expect prefix-last-wins 0 $'number 2\n' -- -n p=urn:other -n p=urn:p 'count(//p:item)' "$doc"
expect prefix-default-namespace 0 $'number 1\n' -- -n d=urn:default 'count(/d:cat)' "$doc"
# Unprefixed names are in no namespace, whatever the document's default.
expect unprefixed-no-namespace 0 $'number 0\n' -- 'count(/cat)' "$doc"

# --- standard input --------------------------------------------------------------------------
actual="$(printf '<r><x>1</x><x>2</x></r>' | "$bin" 'sum(//x)' -; echo "rc=$?")"
[[ "$actual" == $'number 3\nrc=0' ]] || fail "stdin: got '$actual'"
actual="$("$bin" -n p=urn:p 'count(//p:item)' - <"$doc"; echo "rc=$?")"
[[ "$actual" == $'number 2\nrc=0' ]] || fail "stdin-file: got '$actual'"

# --- the example document answers what its comment says -------------------------------------
example="$(dirname "$0")/../../docs/examples/books.xml"
expect example-average 0 $'number 32.5\n' -- 'sum(//book/price) div count(//book)' "$example"
expect example-reviews 0 $'node-set 3\nattribute\tstars\t4\nattribute\tstars\t5\nattribute\tstars\t3\n' \
  -- -n r=urn:example:reviews '//r:review/@stars' "$example"

# --- errors ----------------------------------------------------------------------------------
expect_error syntax-error 1 "expression = 'count(('" -- 'count((' "$doc"
expect_error undeclared-prefix 1 "The prefix 'q' is not declared." -- 'count(//q:item)' "$doc"
expect_error unknown-function 1 "The function number 'urn:f:g' is not available." -- \
  -n f=urn:f 'f:g()' "$doc"
expect_error variable 1 "The variable 'v' is not defined." -- '$v' "$doc"
expect_error not-a-node-set 1 "does not evaluate to a node-set" -- 'count("x")' "$doc"
# A bad expression is reported even when the document is bad too: it is compiled first.
expect_error syntax-before-document 1 "Remaining tokens" -- '1 +' "$data/missing.xml"

printf '<a>\n  <b>\n</a>\n' >"$work/ill-formed.xml"
expect_error ill-formed 2 "ill-formed.xml:3:" -- 'count(//*)' "$work/ill-formed.xml"
expect_error ill-formed-stdin 2 "<stdin>:" -- 'count(//*)' - </dev/null
expect_error missing-file 2 "could not be loaded" -- 'count(//*)' "$work/missing.xml"
printf '<a xmlns:u="urn:u"><v:b/></a>' >"$work/unbound.xml"
expect_error unbound-prefix-in-document 2 "unbound.xml:1:" -- '1' "$work/unbound.xml"

expect_error no-arguments 3 "usage:" --
expect_error one-argument 3 "an expression and a file are needed" -- '1'
expect_error three-arguments 3 "too many arguments" -- '1' "$doc" "$doc"
expect_error bad-binding 3 "prefix=uri" -- -n nouri '1' "$doc"
expect_error bad-prefix 3 "not a valid namespace prefix" -- -n 1a=urn:x '1' "$doc"
expect_error unknown-option 3 "unknown option '-x'" -- -x '1' "$doc"

# --- --method: the selection written through a serializer ---------------------------------
meth="$work/method.xml"
printf '<r xmlns:q="urn:q"><q:a k="1">x &amp; y</q:a><b>\xc3\xa9\xe2\x82\xac</b><br/></r>' >"$meth"
expect method-xml-element 0 '<?xml version="1.0" encoding="UTF-8"?><q:a k="1" xmlns:q="urn:q">x &amp; y</q:a>' \
  -- --method xml '//*[@k]' "$meth"
expect method-xml-document 0 \
  '<?xml version="1.0" encoding="UTF-8"?><r xmlns:q="urn:q"><q:a k="1">x &amp; y</q:a><b>é€</b><br/></r>' \
  -- --method=xml / "$meth"
expect method-text 0 'x & yé€' -- --method text / "$meth"
expect method-text-number 0 '4' -- --method text 'count(//*)' "$meth"
expect method-latin1-reference 0 "$(printf '<?xml version="1.0" encoding="ISO-8859-1"?><b xmlns:q="urn:q">\xe9&#8364;</b>')" \
  -- --method xml --encoding ISO-8859-1 //b "$meth"
expect method-indent 0 $'<?xml version="1.0" encoding="UTF-8"?>\n<r>\n<a/>\n</r>\n' \
  -- --method xml --indent / <(printf '<r><a/></r>')
html="$("$bin" --method html / "$meth")"
[[ "$html" == *"<br>"* && "$html" != *"<br/>"* && "$html" != *"<?xml"* ]] || fail "method-html: $html"
expect_error method-unknown 3 "unknown output method 'pdf'" -- --method pdf / "$meth"
expect_error method-encoding 3 "The encoding 'nope' is not supported." -- --method xml --encoding nope / "$meth"
expect_error method-needs-method 3 "go with --method" -- --indent / "$meth"
"$bin" --method xml //@k "$meth" >"$work/stdout" 2>"$work/stderr"; rc=$?
[[ $rc == 0 ]] || fail "method-attribute: exit status $rc"
grep -q "left out" "$work/stderr" || fail "method-attribute: no warning"
if [[ -w /dev/full ]]; then
  "$bin" --method xml / "$meth" >/dev/full 2>/dev/null; rc=$?
  [[ $rc == 4 ]] || fail "method full device: exit status $rc, expected 4"
fi

# -h prints the usage on standard output and succeeds.
help="$("$bin" -h)"; rc=$?
[[ $rc == 0 && "$help" == usage:* ]] || fail "help: rc=$rc"

# --- output that cannot be written is a failure ----------------------------------------------
if [[ -w /dev/full ]]; then
  "$bin" '//node()' "$doc" >/dev/full 2>"$work/stderr"; rc=$?
  [[ $rc == 4 ]] || fail "full device: exit status $rc, expected 4"
  grep -q "cannot write to standard output" "$work/stderr" || fail "full device: no message"
fi
# A reader that goes away: the listing is larger than any pipe buffer.
{
  printf '<r>'
  for ((i = 0; i < 4000; i++)); do printf '<x>%s</x>' "line $i of a long listing"; done
  printf '</r>'
} >"$work/big.xml"
"$bin" '//x' "$work/big.xml" 2>"$work/stderr" | true
rc=${PIPESTATUS[0]}
[[ $rc == 4 ]] || fail "closed pipe: exit status $rc, expected 4"

# --- bytes that are not UTF-8, reserved prefixes, characters the writers refuse --------------
expect_error expression-not-utf8 3 "is not UTF-8 text" -- $'string("\xff")' "$doc"
expect_error expression-not-utf8-method 3 "is not UTF-8 text" -- --method xml $'"\xc3("' "$doc"
expect_error binding-not-utf8 3 "option -n: .* is not UTF-8 text" -- -n $'p=urn:\xff' '1' "$doc"
expect_error prefix-not-utf8 3 "option -n: .* is not UTF-8 text" -- -n $'\xe9=urn:x' '1' "$doc"
# A file name is opened as the bytes given, whether or not they are UTF-8.
latin1_name="$work/caf"$'\xe9'".xml"
cp "$doc" "$latin1_name"
expect file-name-not-utf8 0 $'number 3\n' -- 'count(//*)' "$latin1_name"
expect_error file-name-not-utf8-missing 2 "could not be loaded" -- '1' "$work/nope"$'\xe9'".xml"
expect_error reserved-xml-prefix 3 "reserved" -- -n xml=urn:x '1' "$doc"
expect_error reserved-xmlns-prefix 3 "reserved" -- -n xmlns=urn:x '1' "$doc"
expect_error reserved-xmlns-namespace 3 "reserved" -- -n p=http://www.w3.org/2000/xmlns/ '1' "$doc"
expect_error reserved-xml-namespace 3 "reserved" -- -n p=http://www.w3.org/XML/1998/namespace '1' "$doc"
expect xml-prefix-own-namespace 0 $'number 0\n' -- -n xml=http://www.w3.org/XML/1998/namespace \
  'count(//@xml:lang)' "$doc"
printf '<r>\xf0\x9d\x84\x9e</r>' >"$work/pair.xml"
# substring() counts the pair as one character, so no lone surrogate reaches the writers.
expect pair-kept-xml 0 $'<?xml version="1.0" encoding="UTF-8"?>\xf0\x9d\x84\x9e' -- \
  --method xml 'substring(/r, 1, 1)' "$work/pair.xml"
expect pair-kept-html 0 '&#119070;' -- --method html 'substring(/r, 1, 1)' "$work/pair.xml"
expect pair-kept-text 0 $'\xf0\x9d\x84\x9e' -- --method text 'substring(/r, 1, 1)' "$work/pair.xml"
expect_error noncharacter-xml 4 "not a legal XML 1.0 character" -- --method xml \
  $'"\xef\xbf\xbe"' "$doc"
expect_error control-character-xml 4 "not a legal XML 1.0 character" -- --method xml \
  $'"a\x01"' "$doc"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all kestro-xpath checks passed"
