#!/usr/bin/env bash
# Makes the pictures of printed questionnaire pages that the paper-form reader
# is checked on. The test PageBlanche.CasesDuQuestionnaireImprimeDansLOrdre
# prints the example questionnaire in two numbered copies with the program's
# PDF writer and lists the tick boxes of its first page (in points); this
# script renders the pages with pdftoppm (2 pixels per point for the blank
# page, 200 dpi for the photos), draws ticks into chosen boxes (crosses, check
# marks, a 1-point pen) and degrades the photos with ImageMagick: rotation,
# blur, perspective, noise, a dark background, JPEG at quality 60.
# Needs poppler-utils and imagemagick; run from the repository root after a
# release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
./build/release/bin/test_app_papier --gtest_filter='PageBlanche.CasesDuQuestionnaireImprimeDansLOrdre' >/dev/null 2>&1
sorties=build/release/sorties-tests/papier
dossier=tests/app/papier/references
mkdir -p "$dossier"
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT

# Blank first page at 2 pixels per point (144 dpi).
pdftoppm -r 144 -gray -png -f 1 -l 1 -singlefile "$sorties/questionnaire.pdf" "$travail/blanche"
convert "$travail/blanche.png" -strip -colorspace Gray -depth 8 "$dossier/blanche_p1.png"

# The four pages at 200 dpi: copy 1 pages 1-2, copy 2 pages 1-2.
for n in 1 2 3 4; do
  pdftoppm -r 200 -gray -png -f $n -l $n -singlefile "$sorties/questionnaire.pdf" "$travail/page$n"
done

# Ticks in boxes of the first page (indexes into the printer's list, from 0):
# a cross, a check mark and a thin cross drawn with a 1-point pen.
cocher() {  # cocher <picture> <box index> <croix|coche|fine>
  local ligne x y l h px
  ligne=$(sed -n "$(( $2 + 1 ))p" "$sorties/cases-page1.txt")
  read -r x y l h <<<"$ligne"
  # Points to pixels at 200 dpi.
  px() { awk -v v="$1" 'BEGIN { printf "%.1f", v * 200 / 72 }'; }
  local x0 y0 x1 y1 xm ym
  x0=$(px "$(awk -v a="$x" 'BEGIN{print a+1.5}')"); y0=$(px "$(awk -v a="$y" 'BEGIN{print a+1.5}')")
  x1=$(px "$(awk -v a="$x" -v b="$l" 'BEGIN{print a+b-1.5}')"); y1=$(px "$(awk -v a="$y" -v b="$h" 'BEGIN{print a+b-1.5}')")
  xm=$(px "$(awk -v a="$x" -v b="$l" 'BEGIN{print a+b*0.4}')"); ym=$(px "$(awk -v a="$y" -v b="$h" 'BEGIN{print a+b*0.8}')")
  case $3 in
    croix) convert "$1" -stroke black -strokewidth 5 -draw "line $x0,$y0 $x1,$y1" -draw "line $x1,$y0 $x0,$y1" "$1" ;;
    coche) convert "$1" -stroke black -strokewidth 5 -fill none \
             -draw "polyline $x0,$(px "$(awk -v a="$y" -v b="$h" 'BEGIN{print a+b*0.5}')") $xm,$ym $x1,$y0" "$1" ;;
    fine) convert "$1" -stroke black -strokewidth 2.8 -draw "line $x0,$y0 $x1,$y1" -draw "line $x1,$y0 $x0,$y1" "$1" ;;
  esac
}
for n in 1 3; do
  cp "$travail/page$n.png" "$travail/coche$n.png"
  cocher "$travail/coche$n.png" 0 croix
  cocher "$travail/coche$n.png" 3 coche
  cocher "$travail/coche$n.png" 6 fine
  cocher "$travail/coche$n.png" 12 coche
  cocher "$travail/coche$n.png" 21 croix
done

# Copy 2, page 1, with two ticks on the single-choice question (boxes 2 and
# 3) and two on the multiple-choice one (boxes 5 and 7), besides the consent.
cp "$travail/page3.png" "$travail/double3.png"
cocher "$travail/double3.png" 0 croix
cocher "$travail/double3.png" 2 croix
cocher "$travail/double3.png" 3 coche
cocher "$travail/double3.png" 5 coche
cocher "$travail/double3.png" 7 fine

fond='#3a3a3a'
# jpeg <picture written> <convert arguments…>
jpeg() { local sortie=$1; shift; convert "$@" -strip -colorspace Gray -quality 60 "$sortie"; }
# Turned with a resampling filter, as a camera sees it; the canvas grows to
# hold the turned sheet, on a dark table.
tourner() { echo -background "$fond" -virtual-pixel background +distort SRT "$1"; }
# Copy 1, page 1, ticked: turned -8° on a dark table.
jpeg "$dossier/photo_ex1_p1_coche_rot-8.jpg" "$travail/coche1.png" $(tourner -8)
# Copy 2, page 1, blank: turned 8° and blurred by 1.2 pixels.
jpeg "$dossier/photo_ex2_p1_rot8_flou.jpg" "$travail/page3.png" $(tourner 8) -blur 0x1.2
# Copy 2, page 1, double ticks: turned -5°, blurred by 0.8 pixels.
jpeg "$dossier/photo_ex2_p1_double_rot-5.jpg" "$travail/double3.png" $(tourner -5) -blur 0x0.8
# Copy 1, page 1, blank: mild perspective and noise.
l=1654; h=2339
jpeg "$dossier/photo_ex1_p1_perspective_bruit.jpg" "$travail/page1.png" -background "$fond" -virtual-pixel background \
  -distort Perspective "0,0 90,60  $l,0 $((l-40)),110  $l,$h $((l-70)),$((h-40))  0,$h 40,$((h-100))" \
  -attenuate 0.4 +noise Gaussian
# Copy 2, page 2: turned 3°, with noise.
jpeg "$dossier/photo_ex2_p2_bruit.jpg" "$travail/page4.png" $(tourner 3) -attenuate 0.4 +noise Gaussian
# Copy 2, page 1, ticked, upside down.
jpeg "$dossier/photo_ex2_p1_coche_envers.jpg" "$travail/coche3.png" $(tourner 182)
# Copy 1, page 2: turned 11°, beyond what the marks allow; the sheet's edges serve.
jpeg "$dossier/photo_ex1_p2_rot11.jpg" "$travail/page2.png" $(tourner 11)
# Copy 1, page 1: a stronger warp of known geometry.
jpeg "$dossier/photo_ex1_p1_deformee.jpg" "$travail/page1.png" -background "$fond" -virtual-pixel background \
  -distort Perspective "0,0 120,80  $l,0 $((l-60)),150  $l,$h $((l-110)),$((h-60))  0,$h 70,$((h-160))"
# Copy 1, page 2: badly blurred.
jpeg "$dossier/photo_ex1_p2_tres_floue.jpg" "$travail/page2.png" $(tourner 2) -blur 0x4
# Nothing of a page: the dark table alone, with noise.
jpeg "$dossier/photo_sans_page.jpg" -size 1200x900 "xc:$fond" -attenuate 0.4 +noise Gaussian
ls -l "$dossier"
