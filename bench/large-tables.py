#!/usr/bin/python3
"""Times kestro against xsltproc on large generated tables, the cases whose goals are
stated against xsltproc (and, for the identity transform, against a streaming parse).

usage: bench/large-tables.py [--kestro PATH] [--rows N] [--runs N] [--only CASE,...]

Every case runs on one table of --rows rows (default 100000, about 20 MB) written by
XSLTMark's make-db. Each run is a whole process (start-up, parse, transform, output to a
file); the runs of the processors alternate, round after round, so a change in the load of
the machine falls on all of them alike. The figures are the medians of --runs rounds
(default 5): wall time and peak resident memory.

Cases: the XSLTMark stylesheets identity, dbonerow, avts, alphabetize, stringsort and
patterns, and bench/key-lookup.xsl (one key() call per row). `xmllint --stream --noout`
over the same table is timed beside them as the cost of reading the file at all.

xsltproc needs a minute or more per alphabetize run at 100 000 rows (its sort grows
quadratically there), so a full run takes over ten minutes; --only leaves it out.

The report gives each case's kestro/xsltproc ratios of time and memory, and for identity
the ratio of kestro's time to the streaming parse.
"""
import argparse, os, statistics, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsltmark  # noqa: E402  (the shared helpers: command lines, one timed run, inputs)

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = ['identity', 'dbonerow', 'avts', 'alphabetize', 'stringsort', 'patterns', 'key-lookup']


def stylesheet(case):
    if case == 'key-lookup':
        return os.path.join(HERE, 'key-lookup.xsl')
    return os.path.join(xsltmark.MARK, case + '.xsl')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--kestro', default=os.path.join(HERE, '..', 'build', 'release', 'kestro'))
    ap.add_argument('--rows', type=int, default=100000)
    ap.add_argument('--runs', type=int, default=5)
    ap.add_argument('--only', default='')
    ap.add_argument('--limit', type=float, default=300)
    args = ap.parse_args()
    kestro = os.path.abspath(args.kestro)
    if not os.access(kestro, os.X_OK):
        sys.exit('no kestro program at ' + kestro + ' (build the release preset)')
    cases = [c for c in args.only.split(',') if c] or CASES
    for c in cases:
        if c not in CASES:
            sys.exit('unknown case ' + c + '; cases: ' + ','.join(CASES))

    with tempfile.TemporaryDirectory() as work:
        source, _ = xsltmark.input_for('db%d.xml' % args.rows, 1, args.rows, work)
        size = os.path.getsize(source)
        print('table: %d rows, %.1f MiB; median of %d rounds; load average at start: %s'
              % (args.rows, size / 1048576, args.runs, open('/proc/loadavg').read().split()[0]))
        failed = False
        stream = []
        for _ in range(args.runs):
            r = xsltmark.measure(['xmllint', '--stream', '--noout', source], args.limit, work)
            if isinstance(r, tuple):
                stream.append(r[0])
        stream_s = statistics.median(stream) if stream else float('nan')
        print('xmllint --stream: %.3f s' % stream_s)
        print('%-12s %9s %9s %11s %11s %7s %7s' % ('case', 'kestro s', 'MiB', 'xsltproc s',
                                                   'MiB', 'time', 'memory'))
        for case in cases:
            xsl = stylesheet(case)
            got = {'kestro': [], 'xsltproc': []}
            for _ in range(args.runs):
                for proc in got:
                    out = os.path.join(work, proc + '.out')
                    r = xsltmark.measure(xsltmark.command(proc, kestro, xsl, source, out),
                                         args.limit, work)
                    if isinstance(r, tuple):
                        got[proc].append(r)
            if len(got['kestro']) < args.runs:
                failed = True
            if not got['kestro'] or not got['xsltproc']:
                print('%-12s %s' % (case, 'a run failed'))
                continue
            ks = statistics.median(t for t, _ in got['kestro'])
            km = statistics.median(m for _, m in got['kestro']) / 1024
            xs = statistics.median(t for t, _ in got['xsltproc'])
            xm = statistics.median(m for _, m in got['xsltproc']) / 1024
            line = '%-12s %9.3f %9.1f %11.3f %11.1f %7.2f %7.2f' % (case, ks, km, xs, xm, ks / xs,
                                                                    km / xm)
            if case == 'identity':
                line += '   against the streaming parse: %.2f' % (ks / stream_s)
            print(line)
        print('load average at end: %s' % open('/proc/loadavg').read().split()[0])
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
