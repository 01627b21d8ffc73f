#!/usr/bin/env bash
# Runs the XSLT 1.0 cases of the W3C test suite through the kestro program and fails when
# a case listed in tests/conformance/w3c-expected.txt no longer passes. The suite and its
# runner live in the shared folder beside the repository; without them (or without the
# runner's Python modules) the check is skipped.
# $1 is the directory the programs are built in.
set -u

build="$(cd "${1:?usage: kestro-w3c.sh BUILD-DIR}" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
shared="$root/../shared/conformance"
runner="$shared/run-w3c"
expected="$root/tests/conformance/w3c-expected.txt"

if [[ ! -x "$runner" || ! -d "$shared/w3c" ]]; then
  echo "skipped: the W3C suite is not beside the repository"
  exit 0
fi
if ! /usr/bin/python3 -c 'import lxml' 2>/dev/null; then
  echo "skipped: the suite runner needs python3-lxml"
  exit 0
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
"$runner" --suite "$shared/w3c" --proc "kestro:$build/kestro" --jobs 4 --timeout 60 \
  --expect "$expected" --out "$work/results.tsv"
