#!/usr/bin/python3
"""Replaces the identifiers generate-id() made in transform outputs by sequence numbers.

usage: normalise-ids.py SHAPE OUTDIR FILE...

SHAPE names the processor whose identifiers are to be found (kestro, xsltproc, saxon6)
or is a regular expression of its own. Every distinct identifier becomes "GENID<n>", n
counting from 1 in order of first appearance; the numbering runs on through the files
in the order given, so a link from one file to an anchor in another keeps pointing at
the same number. Each FILE is written to OUTDIR under its base name; everything other
than the identifiers is left byte for byte as it was. The count of distinct
identifiers goes to standard output.

An identifier counts only where it is not glued to further letters or digits, so that
"ftn.id12" and "#id12" are found but a word such as "idle" or "paid12x" is not.
"""
import os, re, sys

# kestro: "N", the document's number, then "N" and the node's number, or for a node
# without one "P" and its path from the root (x<n> for the n-th child, a<n> for an
# attribute, n<n> for a namespace node); earlier builds printed addresses in the C
# library's pointer form instead of the numbers.  xsltproc: "id" and a number (older
# releases put "m" or "p" for the sign in front of it).  saxon6: "d", document
# number, "e", number.
SHAPES = {
    'kestro': r'N[0-9]+(?:N[0-9]+|P(?:[xan][0-9]+)*)|N[0-9A-Za-z]*?N0x[0-9a-fA-F]+',
    'xsltproc': r'id[mp]?[0-9]+',
    'saxon6': r'd[0-9]+e[0-9]+',
}


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.strip().splitlines()[2])
    shape, outdir, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    body = SHAPES.get(shape, shape)
    pattern = re.compile(r'(?<![0-9A-Za-z])(?:' + body + r')(?![0-9A-Za-z])')
    numbers = {}

    def number(match):
        found = match.group(0)
        if found not in numbers:
            numbers[found] = 'GENID%d' % (len(numbers) + 1)
        return numbers[found]

    os.makedirs(outdir, exist_ok=True)
    for path in files:
        # Latin-1 maps each byte to one character and back, so bytes outside ASCII
        # (whatever the output encoding) come out unchanged.
        with open(path, 'rb') as f:
            text = f.read().decode('latin-1')
        with open(os.path.join(outdir, os.path.basename(path)), 'wb') as f:
            f.write(pattern.sub(number, text).encode('latin-1'))
    print(len(numbers))


if __name__ == '__main__':
    main()
