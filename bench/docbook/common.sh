# Shared by compare.sh and speed.sh: locating the tools, running one transform as a
# whole process, and telling a failed run from a good one.  Sourced, not run.

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
docbook="${DOCBOOK_XSL:-/usr/share/xml/docbook/stylesheet/docbook-xsl}"
saxon_jar="${SAXON_JAR:-/usr/share/java/saxon-6.5.5.jar}"
limit="${LIMIT:-300}"

die() { echo "error: $*" >&2; exit 2; }

# Checks the tools every run needs; $1 is the kestro program.
check_tools() {
  local kestro="$1"
  command -v python3 >/dev/null || die "python3 is not installed"
  command -v xsltproc >/dev/null || die "xsltproc is not installed"
  [[ -x /usr/bin/time ]] || die "/usr/bin/time is not installed"
  [[ -f "$docbook/html/docbook.xsl" ]] || die "no DocBook stylesheets at $docbook (set DOCBOOK_XSL)"
  [[ -n "$kestro" ]] || die "no kestro program given"
  [[ -f "$kestro" ]] || die "no kestro program at $kestro"
  [[ -x "$kestro" ]] || die "kestro program $kestro is not executable"
}

# The book to transform: book.xml itself, or a generated one with $2 chapters written
# into directory $1.  Prints the path.
book_path() {
  local dir="$1" chapters="$2"
  if [[ -z "$chapters" ]]; then
    echo "$here/book.xml"
  else
    [[ "$chapters" =~ ^[1-9][0-9]*$ ]] || die "chapter count must be a positive number, not '$chapters'"
    python3 "$here/make-book.py" "$chapters" >"$dir/book-$chapters.xml" || die "make-book.py failed"
    echo "$dir/book-$chapters.xml"
  fi
}

# command_for PROC OUT SOURCE STYLESHEET [NAME VALUE]... : fills the array "cmd" with
# the command line that makes PROC write the transform to OUT (empty OUT: standard
# output).  Parameter values are XPath expressions, as all three programs take them.
command_for() {
  local proc="$1" out="$2" src="$3" xsl="$4"
  shift 4
  cmd=()
  case "$proc" in
    kestro)
      cmd=("$kestro")
      while (($#)); do cmd+=(-p "$1" "$2"); shift 2; done
      [[ -n "$out" ]] && cmd+=(-o "$out")
      cmd+=("$src" "$xsl")
      ;;
    xsltproc)
      cmd=(xsltproc --nonet)
      while (($#)); do cmd+=(--param "$1" "$2"); shift 2; done
      [[ -n "$out" ]] && cmd+=(-o "$out")
      cmd+=("$xsl" "$src")
      ;;
    saxon6)
      cmd=(java -jar "$saxon_jar")
      [[ -n "$out" ]] && cmd+=(-o "$out")
      cmd+=("$src" "$xsl")
      # Saxon takes name=value pairs after the file names; its values are strings,
      # so a quoted XPath string literal loses its quotes.
      while (($#)); do local v="$2"; v="${v#\'}"; v="${v%\'}"; cmd+=("$1=$v"); shift 2; done
      ;;
    *) die "unknown processor $proc" ;;
  esac
}

# run_timed DIR STDOUT STDERR : runs "${cmd[@]}" in DIR under time(1) and the time
# limit.  Sets run_status (exit status, 124 on timeout), run_seconds (wall time,
# microsecond resolution: time(1)'s own elapsed figure has 10 ms steps) and run_kib
# (peak resident memory).  The wrapper costs the same for every processor.
run_timed() {
  local dir="$1" out="$2" err="$3" start end
  start=$EPOCHREALTIME
  (cd "$dir" && timeout "$limit" /usr/bin/time -f '%M' -o "$dir/.peak" "${cmd[@]}" >"$out" 2>"$err")
  run_status=$?
  end=$EPOCHREALTIME
  run_seconds=$(python3 -c "print('%.3f' % ($end - $start))")
  run_kib=$(tail -n 1 "$dir/.peak" 2>/dev/null)
  [[ "$run_kib" =~ ^[0-9]+$ ]] || run_kib=0
}

# first_error STDERR : the line of a failed run's messages that best says what went
# wrong: the first line that mentions an error, else the last line.
first_error() {
  local line
  line=$(grep -m 1 -i -E 'error|fatal|exception|terminat|abort|fault|not (implemented|supported)' "$1" 2>/dev/null)
  [[ -z "$line" ]] && line=$(grep -v '^[[:space:]]*$' "$1" 2>/dev/null | tail -n 1)
  [[ -z "$line" ]] && line="(no message)"
  echo "${line:0:300}"
}

# describe_failure STATUS STDERR : one line for a run that did not succeed.
describe_failure() {
  local status="$1" err="$2"
  if ((status == 124)); then
    echo "timed out after ${limit} s"
  elif ((status > 128)); then
    echo "killed by signal $((status - 128)): $(first_error "$err")"
  else
    echo "exit status $status: $(first_error "$err")"
  fi
}
