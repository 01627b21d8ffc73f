#!/usr/bin/python3
"""Runs the XSLTMark cases through kestro and the two peer processors in one run.

usage: bench/xsltmark.py [--kestro PATH] [--only CASE,...] [--scale N] [--cap ROWS]
                         [--runs N] [--limit SECONDS] [--procs kestro,xsltproc,saxon6]

Each case is run as a whole process per processor (start-up, parse, transform and
serialisation included), --runs times (default 3); the median wall time and the median
peak resident memory count. Cases whose input is a generated table (dbN.xml) run on
N * --scale rows (default 100), capped at --cap rows (default 100000); the other cases
run on their own small inputs. A run that fails or passes --limit seconds is shown as
"fail" or ">LIMIT". The "same" column says whether kestro's output equals xsltproc's
after whitespace around tags is dropped (a quick check that the fast answer is also the right
one; "-" when either failed).

The summary gives, per group (table inputs, small inputs), the geometric mean of
kestro's time and memory over each peer's, on the cases both completed, and then the
table cases where kestro took longer than the faster of the peers that completed them.
"""
import argparse, math, os, re, shutil, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
MARK = os.path.normpath(os.path.join(HERE, '..', '..', 'shared', 'bench', 'xsltmark'))
SAXON_JAR = '/usr/share/java/saxon-6.5.5.jar'


def command(proc, kestro, xsl, src, out):
    if proc == 'kestro':
        return [kestro, '-o', out, src, xsl]
    if proc == 'xsltproc':
        return ['xsltproc', '--nonet', '-o', out, xsl, src]
    if proc == 'saxon6':
        return ['java', '-jar', SAXON_JAR, '-o', out, src, xsl]
    raise SystemExit('unknown processor ' + proc)


def measure(cmd, limit, cwd):
    """One run: (seconds, peak KiB) or None when it failed or ran out of time."""
    # time(1) gives the peak memory; its elapsed time has only 10 ms steps, so the wall
    # time is taken here (the wrapper's own cost is the same for every processor).
    timed = ['/usr/bin/time', '-f', '%M', '-o', os.path.join(cwd, '.time')] + cmd
    start = time.perf_counter()
    try:
        r = subprocess.run(timed, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           timeout=limit)
    except subprocess.TimeoutExpired:
        return 'timeout'
    elapsed = time.perf_counter() - start
    if r.returncode != 0:
        return None
    with open(os.path.join(cwd, '.time')) as f:
        peak = f.read().split()[-1]
    return elapsed, int(peak)


def normalised(path):
    try:
        with open(path, 'rb') as f:
            data = f.read().decode('utf-8', 'replace')
    except OSError:
        return None
    data = re.sub(r'^\s*<\?xml[^>]*\?>', '', data)
    # Indentation between tags and the case of HTML's META tag differ between processors
    # without changing the result.
    data = re.sub(r'\s*(<[^>]*>)\s*', r'\1', data)
    data = re.sub(r'<(/?)META\b', r'<\1meta', data)
    return ' '.join(data.split())


def input_for(name, scale, cap, work):
    m = re.fullmatch(r'db(\d+)\.xml', name)
    if not m:
        return os.path.join(MARK, name), False
    rows = min(int(m.group(1)) * scale, cap)
    path = os.path.join(work, 'db%d.xml' % rows)
    if not os.path.exists(path):
        with open(path, 'w') as f:
            subprocess.run([sys.executable, os.path.join(MARK, 'make-db'), str(rows)], stdout=f,
                           check=True)
    return path, True


def geomean(values):
    values = [v for v in values if v > 0]
    if not values:
        return float('nan')
    return math.exp(sum(math.log(v) for v in values) / len(values))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--kestro', default=os.path.join(HERE, '..', 'build', 'release', 'kestro'))
    ap.add_argument('--only', default='')
    ap.add_argument('--scale', type=int, default=100)
    ap.add_argument('--cap', type=int, default=100000)
    ap.add_argument('--runs', type=int, default=3)
    ap.add_argument('--limit', type=float, default=300)
    ap.add_argument('--procs', default='kestro,xsltproc,saxon6')
    args = ap.parse_args()
    procs = args.procs.split(',')
    kestro = os.path.abspath(args.kestro)
    if 'kestro' in procs and not os.access(kestro, os.X_OK):
        raise SystemExit('no kestro program at %s (build the release preset)' % kestro)

    cases = []
    with open(os.path.join(MARK, 'cases.tsv')) as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            name, xsl, src = line.split()[:3]
            cases.append((name, xsl, src))
    if args.only:
        wanted = set(args.only.split(','))
        cases = [c for c in cases if c[0] in wanted]

    work = tempfile.mkdtemp(prefix='xsltmark-')
    rows = []
    try:
        print('case\tinput\t' + '\t'.join('%s s\t%s MiB' % (p, p) for p in procs) + '\tsame')
        for name, xsl, src in cases:
            src_path, table = input_for(src, args.scale, args.cap, work)
            results = {}
            outs = {}
            for p in procs:
                out = os.path.join(work, '%s.%s.out' % (name, p))
                outs[p] = out
                samples = []
                for _ in range(args.runs):
                    m = measure(command(p, kestro, os.path.join(MARK, xsl), src_path, out),
                                args.limit, work)
                    if not isinstance(m, tuple):
                        samples = m
                        break
                    samples.append(m)
                if isinstance(samples, list) and samples:
                    results[p] = (statistics.median(s[0] for s in samples),
                                  statistics.median(s[1] for s in samples) / 1024.0)
                else:
                    results[p] = '>%g' % args.limit if samples == 'timeout' else 'fail'
            same = '-'
            if all(isinstance(results.get(p), tuple) for p in ('kestro', 'xsltproc') if p in procs) \
                    and 'kestro' in procs and 'xsltproc' in procs:
                same = 'yes' if normalised(outs['kestro']) == normalised(outs['xsltproc']) else 'no'
            cells = []
            for p in procs:
                r = results[p]
                cells += ['%.3f' % r[0], '%.1f' % r[1]] if isinstance(r, tuple) else [r, r]
            label = os.path.basename(src_path)
            print('%s\t%s\t%s\t%s' % (name, label, '\t'.join(cells), same), flush=True)
            rows.append((name, table, results))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    if 'kestro' not in procs:
        return
    for group, is_table in (('table inputs', True), ('small inputs', False)):
        for peer in procs:
            if peer == 'kestro':
                continue
            both = [(r['kestro'], r[peer]) for _, t, r in rows
                    if t == is_table and isinstance(r['kestro'], tuple) and isinstance(r[peer], tuple)]
            if not both:
                continue
            t = geomean([k[0] / max(p[0], 1e-3) for k, p in both])
            m = geomean([k[1] / max(p[1], 1e-3) for k, p in both])
            print('%s: kestro/%s over %d cases: time %.2f, peak memory %.2f (geometric means)'
                  % (group, peer, len(both), t, m))
    # Each table case against the faster of the peers that completed it.
    peers = [p for p in procs if p != 'kestro']
    if peers:
        slower = []
        for name, table, r in rows:
            if not table:
                continue
            times = [r[p][0] for p in peers if isinstance(r.get(p), tuple)]
            if isinstance(r['kestro'], tuple) and times and r['kestro'][0] > min(times):
                slower.append('%s (%.3f s against %.3f s)' % (name, r['kestro'][0], min(times)))
        print('table inputs slower than the faster peer: ' +
              (', '.join(slower) if slower else 'none'))


if __name__ == '__main__':
    main()
