#!/usr/bin/env bash
# Runs the fuzz target of the PDF pages rendered by the helper program in its
# bounded process for the given number of seconds (default 300) on JOBS
# workers (default 2: each input starts the helper), seeded with the PDF files
# of the tests and a few written here: a page drawing one stream 10,000 times,
# 201 pages from a few kilobytes, a page without contents. An input may take
# the helper's whole time (120 s), hence the time-out. See commun.sh.
source "$(dirname "$0")/commun.sh" fuzz_pages_pdf "$@"
mkdir -p corpus_pages_pdf
for f in "$source"/tests/app/qualitatif/references/*.pdf; do
  [ "$(stat -c %s "$f")" -le 65536 ] && cp "$f" corpus_pages_pdf/
done
python3 - corpus_pages_pdf <<'PY'
import sys, zlib
dossier = sys.argv[1]
def pdf(objets):
    s = b"%PDF-1.7\n"
    for numero, dico, flux in objets:
        if flux is None:
            s += b"%d 0 obj\n%s\nendobj\n" % (numero, dico)
        else:
            z = zlib.compress(flux)
            s += b"%d 0 obj\n<< /Length %d /Filter /FlateDecode >>\nstream\n" % (numero, len(z)) + z + b"\nendstream\nendobj\n"
    return s + b"trailer\n<< /Root 1 0 R >>\n%%EOF\n"
catalogue = (1, b"<< /Type /Catalog /Pages 2 0 R >>", None)
police = (5, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", None)
open(f"{dossier}/repete", "wb").write(pdf([catalogue, (2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", None),
    (3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents ["
        + b"4 0 R " * 10000 + b"] >>", None),
    (4, None, b"BT /F1 12 Tf 72 720 Td (" + b"a" * 16000 + b") Tj ET"), police]))
enfants = b" ".join(b"%d 0 R" % (10 + i) for i in range(201))
open(f"{dossier}/pages_201", "wb").write(pdf([catalogue, (2, b"<< /Type /Pages /Kids [" + enfants + b"] /Count 201 >>", None)]
    + [(10 + i, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Contents 4 0 R >>", None) for i in range(201)]
    + [(4, None, b"0 0 1 rg 0 0 10 10 re f")]))
open(f"{dossier}/une_page", "wb").write(pdf([catalogue, (2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", None),
    (3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>", None),
    (4, None, b"0 0 1 rg 72 72 200 200 re f BT /F1 24 Tf 72 720 Td (Page 1) Tj ET"), police]))
open(f"{dossier}/sans_contenu", "wb").write(pdf([catalogue, (2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", None),
    (3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>", None)]))
PY
bin/fuzz_pages_pdf corpus_pages_pdf -max_total_time="$duree" -max_len=65536 -timeout=150 -rss_limit_mb=2048 \
  -jobs="${JOBS:-2}" -workers="${JOBS:-2}"
