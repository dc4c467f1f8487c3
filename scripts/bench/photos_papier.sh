#!/usr/bin/env bash
# Makes the pictures of the paper-reading benchmark: the example questionnaire
# printed in 3 numbered copies by the program (bench_papier_lecture_photos
# imprimer: pages at 200 dpi and the tick plan), ticked with ImageMagick as
# the plan says (pen crosses, check marks, thin pencil crosses at grey 160,
# filled squares, ticks scribbled over), then photographed in many ways:
# turned 5 to 30 degrees on a dark table, in perspective, under a light
# gradient, at half and at a dim exposure, blurred, as JPEG 40, under a
# shadow, with a corner out of the frame, on a wavy sheet, small in the frame,
# on a light desk, upside down, and all of a phone's faults at once. Then the
# same program reads them and prints its table.
# Needs imagemagick; run from the repository root after a release build:
#   scripts/bench/photos_papier.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
banc=${BANC:-./build/release/bin/bench_papier_lecture_photos}
dossier=${1:-build/release/banc-papier}
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
rm -rf "$dossier"
mkdir -p "$dossier/conditions" "$dossier/cochees"
"$banc" imprimer "$dossier"

# Points to pixels at 200 dpi.
px() { awk -v v="$1" 'BEGIN { printf "%.1f", v * 200 / 72 }'; }

# The marks of each page, drawn in one pass.
for page in "$dossier"/page*.png; do
  n=$(basename "$page" .png); n=${n#page}
  dessins=()
  while read -r p k sorte x y l h; do
    [ "$p" = "$n" ] || continue
    x0=$(px "$(awk -v a="$x" 'BEGIN{print a+1.5}')"); y0=$(px "$(awk -v a="$y" 'BEGIN{print a+1.5}')")
    x1=$(px "$(awk -v a="$x" -v b="$l" 'BEGIN{print a+b-1.5}')"); y1=$(px "$(awk -v a="$y" -v b="$h" 'BEGIN{print a+b-1.5}')")
    xm=$(px "$(awk -v a="$x" -v b="$l" 'BEGIN{print a+b*0.4}')"); ym=$(px "$(awk -v a="$y" -v b="$h" 'BEGIN{print a+b*0.8}')")
    yc=$(px "$(awk -v a="$y" -v b="$h" 'BEGIN{print a+b*0.5}')")
    case $sorte in
      croix) dessins+=(-stroke black -strokewidth 4.5 -fill none -draw "line $x0,$y0 $x1,$y1" -draw "line $x1,$y0 $x0,$y1") ;;
      coche) dessins+=(-stroke black -strokewidth 4.5 -fill none -draw "polyline $x0,$yc $xm,$ym $x1,$y0") ;;
      crayon) dessins+=(-stroke 'gray(160)' -strokewidth 3 -fill none -draw "line $x0,$y0 $x1,$y1" -draw "line $x1,$y0 $x0,$y1") ;;
      plein)
        a0=$(px "$(awk -v a="$x" 'BEGIN{print a+0.8}')"); b0=$(px "$(awk -v a="$y" 'BEGIN{print a+0.8}')")
        a1=$(px "$(awk -v a="$x" -v b="$l" 'BEGIN{print a+b-0.8}')"); b1=$(px "$(awk -v a="$y" -v b="$h" 'BEGIN{print a+b-0.8}')")
        dessins+=(-stroke none -fill black -draw "rectangle $a0,$b0 $a1,$b1") ;;
      rature)
        # A check mark, then scribbled over from side to side.
        zig=$(awk -v x0="$x0" -v x1="$x1" -v y0="$y0" -v y1="$y1" 'BEGIN {
          s = ""; n = 9; for (i = 0; i <= n; i++) { y = y0 + (y1 - y0) * i / n; x = (i % 2 == 0) ? x0 : x1; s = s " " x "," y }
          print s }')
        dessins+=(-stroke black -strokewidth 4.5 -fill none -draw "polyline $x0,$yc $xm,$ym $x1,$y0"
                  -strokewidth 4 -draw "polyline$zig") ;;
    esac
  done < "$dossier/plan.txt"
  "$convert" "$page" "${dessins[@]}" -colorspace Gray "$dossier/cochees/page$n.png"
done

fond='#3a3a3a'
clair='#d4d4d4'
# photo <condition> <extension> <convert arguments…>: every ticked page so.
photo() {
  local condition=$1 ext=$2; shift 2
  mkdir -p "$dossier/conditions/$condition"
  for page in "$dossier"/cochees/page*.png; do
    "$convert" "$page" "$@" -strip -colorspace Gray -quality "${qualite:-85}" \
      "$dossier/conditions/$condition/$(basename "$page" .png).$ext"
  done
}
# On a table: a margin around the sheet, then turned as a camera sees it.
table() { echo -bordercolor "$1" -border 160 -background "$1" -virtual-pixel background; }
l=1654; h=2339

photo scan png
for a in 5 10 15 20 25 30; do photo "rotation_$(printf %02d $a)" jpg $(table $fond) +distort SRT "$a"; done
photo rotation_-20 jpg $(table $fond) +distort SRT -20
photo perspective jpg $(table $fond) \
  -distort Perspective "0,0 150,120  $((l+320)),0 $((l+200)),190  $((l+320)),$((h+320)) $((l+150)),$((h+260))  0,$((h+320)) 120,$((h+150))"
photo lumiere_degradee jpg $(table $fond) \( +clone -sparse-color Barycentric "0,0 white  %[fx:w-1],%[fx:h-1] gray(128)" \) \
  -compose multiply -composite
photo lumiere_moitie jpg $(table $fond) -evaluate multiply 0.5
photo pose_sombre jpg $(table $fond) -evaluate multiply 0.48 -attenuate 0.3 +noise Gaussian
photo flou_1_5 jpg $(table $fond) +distort SRT 3 -blur 0x1.5
qualite=40 photo jpeg_40 jpg $(table $fond) +distort SRT -4
# A hand's shadow over the left of the sheet (the framed picture is l + 320 by h + 320).
photo ombre jpg $(table $fond) \( +clone -fill white -colorize 100 -fill 'gray(110)' \
  -draw "polygon 0,0 $(( (l + 320) * 55 / 100 )),0 $(( (l + 320) * 20 / 100 )),$((h + 320)) 0,$((h + 320))" \
  -blur 0x40 \) -compose multiply -composite
photo coin_hors_cadre jpg $(table $fond) +distort SRT 4 -gravity southeast -crop 90%x93%+0+0 +repage
photo feuille_ondulee jpg $(table $fond) -background $fond -wave 7x1400
photo petite_dans_le_cadre jpg -resize 42% -bordercolor $fond -border 700x520 +distort SRT 6
photo bureau_clair jpg $(table $clair) +distort SRT 10
photo a_l_envers jpg $(table $fond) +distort SRT 183
photo telephone jpg $(table $fond) +distort SRT 12 \( +clone -sparse-color Barycentric "0,0 white  %[fx:w-1],0 gray(150)" \) \
  -compose multiply -composite -blur 0x0.8 -attenuate 0.3 +noise Gaussian

"$banc" lire "$dossier"
