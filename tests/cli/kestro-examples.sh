#!/usr/bin/env bash
# Installs the build into a scratch prefix, builds the C host examples of docs/examples/c
# against it twice (through pkg-config, and through find_package(Kestro) with the C
# compiler in C99 mode) and checks what they print.
# $1 is the directory the programs are built in.
set -u

build="${1:?usage: kestro-examples.sh BUILD-DIR}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
examples="$root/docs/examples/c"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
  echo "FAIL: install: $(tail -5 "$work/install.log")"
  exit 1
fi
libdir="$(find "$work/prefix" -name 'libkestro-c.so*' -printf '%h\n' | head -1)"
export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export PKG_CONFIG_PATH="$libdir/pkgconfig"

cc=${CC:-cc}
cflags="-std=c99 -Wall -Wextra -pedantic -Werror"
# A sanitised library needs sanitised programs: its run time must come first.
sanitize=""
if ldd "$libdir/libkestro-c.so" | grep -q libasan; then
  sanitize="-fsanitize=address,undefined"
fi
cflags="$cflags $sanitize"
mkdir -p "$work/pc"
for example in transform_many xpath_eval; do
  # shellcheck disable=SC2046
  if ! $cc $cflags "$examples/$example.c" $(pkg-config --cflags --libs kestro) \
      -o "$work/pc/$example" 2>"$work/cc.log"; then
    fail "pkg-config build of $example: $(head -5 "$work/cc.log")"
  fi
done

if ! cmake -S "$examples" -B "$work/cm" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_C_FLAGS="-Wall -Wextra -pedantic -Werror $sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >"$work/cm.log" 2>&1 ||
   ! cmake --build "$work/cm" >>"$work/cm.log" 2>&1; then
  fail "find_package build: $(tail -8 "$work/cm.log")"
fi

expected_transform="0: [en] hello!
1: [fr] bonjour!
2: [de] guten Tag!
second destroy: An invalid compiled stylesheet was provided."
expected_xpath="count(//item) = 2 -> true
//item[@count = 0] -> true
sum(//item/@count) > 10 -> false
//item[@sku = 'zz'] -> false"

for dir in pc cm; do
  if [[ -x "$work/$dir/transform_many" ]]; then
    actual="$("$work/$dir/transform_many" "$examples/greeting.xsl" 2>&1)"
    [[ "$actual" == "$expected_transform" ]] ||
      { fail "$dir transform_many printed:"; printf '%s\n' "$actual"; }
  fi
  if [[ -x "$work/$dir/xpath_eval" ]]; then
    actual="$("$work/$dir/xpath_eval" 2>&1)"
    [[ "$actual" == "$expected_xpath" ]] || { fail "$dir xpath_eval printed:"; printf '%s\n' "$actual"; }
    actual="$("$work/$dir/xpath_eval" '/stock/item[' 2>/dev/null)"; rc=$?
    [[ $rc == 1 && "$actual" == "/stock/item[ -> error 12" ]] || fail "$dir xpath_eval bad expression: $actual"
  fi
done

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "all example checks passed"
