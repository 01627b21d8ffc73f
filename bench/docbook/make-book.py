#!/usr/bin/python3
"""Writes a larger version of book.xml with N chapters, for timing.

usage: make-book.py N [BOOK] > big.xml

The chapters of BOOK (default: book.xml beside this script) are repeated in turn until
there are N of them; the front matter, appendix, glossary, bibliography and index stay
single. The first round keeps its identifiers; in every later round each identifier a
chapter defines (and every reference to it from inside the copy) gets the suffix
"-<copy number>", and the chapter title says which round it is, so the result stays a
valid book whose table of contents, cross references, footnotes and index all grow with
N. References from a chapter to the glossary or bibliography are left alone.
"""
import os, re, sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    if len(sys.argv) not in (2, 3) or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit('usage: make-book.py N [BOOK]   (N >= 1)')
    count = int(sys.argv[1])
    path = sys.argv[2] if len(sys.argv) == 3 else os.path.join(HERE, 'book.xml')
    with open(path, encoding='utf-8') as f:
        text = f.read()
    chapters = list(re.finditer(r'<chapter\b.*?</chapter>', text, re.S))
    if not chapters:
        sys.exit('make-book.py: no chapters in ' + path)
    head, tail = text[:chapters[0].start()], text[chapters[-1].end():]
    blocks = [m.group(0) for m in chapters]
    out = [head]
    for copy in range(count):
        block = blocks[copy % len(blocks)]
        round_ = copy // len(blocks)
        if round_ > 0:
            defined = set(re.findall(r'\bid="([^"]+)"', block))
            suffix = '-%d' % (copy + 1)
            block = re.sub(r'\b(id|linkend|otherterm|endterm)="([^"]+)"',
                           lambda m: '%s="%s%s"' % (m.group(1), m.group(2),
                                                    suffix if m.group(2) in defined else ''),
                           block)
            block = re.sub(r'(<chapter\b[^>]*>\s*<title>)(.*?)(</title>)',
                           lambda m: '%s%s (round %d)%s' % (m.group(1), m.group(2),
                                                            round_ + 1, m.group(3)),
                           block, count=1, flags=re.S)
        out.append(block if copy == 0 else '\n\n  ' + block)
    out.append(tail)
    sys.stdout.write(''.join(out))


if __name__ == '__main__':
    main()
