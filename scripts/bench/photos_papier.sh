#!/usr/bin/env bash
# Makes the pictures of the paper-reading benchmark: the example questionnaire
# printed in 3 numbered copies by the program (bench_papier_lecture_photos
# imprimer: pages at 200 dpi, the tick plan and the linked boxes), ticked with
# ImageMagick as the plan says (pen crosses, check marks, thin pencil crosses
# at grey 160, filled squares, ticks scribbled over), then photographed in
# many ways: turned 5 to 30 degrees on a dark table, in perspective, under a
# light gradient, at half and at a dim exposure, blurred, as JPEG 40, under a
# shadow, with a corner out of the frame, on a wavy sheet, small in the frame,
# on a light desk, upside down, all of a phone's faults at once, and a phone
# held at an angle (the near edge 10, 20 and 25 % wider than the far one).
# Other sheets are ticked otherwise: every tick in light pencil (grey 170,
# 190, 200), every tick off its box (its centre 35 or 50 % of the side away),
# a dark crease through a row of boxes or from corner to corner, a stain's
# rim across an empty box. Then the same program reads them, prints its table
# (pencil apart in square and round boxes), and drives the scan tab's own
# code with two copies in one sheet and one copy through both paths. It
# exits non-zero on any answer stored wrong without a flag, any copy stored
# twice and any sheet mixing copies.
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
calc() { awk "BEGIN { printf \"%.1f\", $1 }"; }

# The ImageMagick drawing of one mark, one argument a line: kind, box x y l h
# in points. Kinds:
# croix, coche, crayon (a pencil cross at grey 160), crayon:G (pencil cross at
# grey G), crayoncoche:G (pencil check mark), plein, rature, and croix@D:A or
# coche@D:A (the mark's centre D % of the side away from the box's, at A
# degrees).
marque() {
  local sorte=$1 x=$2 y=$3 l=$4 h=$5
  if [[ $sorte == *@* ]]; then
    local decalage=${sorte#*@} d a
    d=${decalage%:*}; a=${decalage#*:}; sorte=${sorte%@*}
    x=$(calc "$x + $d / 100 * $l * cos($a * 3.14159265 / 180)")
    y=$(calc "$y + $d / 100 * $h * sin($a * 3.14159265 / 180)")
  fi
  local gris=0 trait=4.5
  if [[ $sorte == crayon:* || $sorte == crayoncoche:* ]]; then gris=${sorte#*:}; trait=3; sorte=${sorte%:*}; fi
  [ "$sorte" = crayon ] && [ "$gris" = 0 ] && { gris=160; trait=3; }
  local x0 y0 x1 y1 xm ym yc
  x0=$(px "$(calc "$x + 1.5")"); y0=$(px "$(calc "$y + 1.5")")
  x1=$(px "$(calc "$x + $l - 1.5")"); y1=$(px "$(calc "$y + $h - 1.5")")
  xm=$(px "$(calc "$x + $l * 0.4")"); ym=$(px "$(calc "$y + $h * 0.8")")
  yc=$(px "$(calc "$y + $h * 0.5")")
  case $sorte in
    croix|crayon)
      printf '%s\n' -stroke "gray($gris)" -strokewidth $trait -fill none -draw "line $x0,$y0 $x1,$y1" \
        -draw "line $x1,$y0 $x0,$y1" ;;
    coche|crayoncoche)
      printf '%s\n' -stroke "gray($gris)" -strokewidth $trait -fill none -draw "polyline $x0,$yc $xm,$ym $x1,$y0" ;;
    plein)
      local a0 b0 a1 b1
      a0=$(px "$(calc "$x + 0.8")"); b0=$(px "$(calc "$y + 0.8")")
      a1=$(px "$(calc "$x + $l - 0.8")"); b1=$(px "$(calc "$y + $h - 0.8")")
      printf '%s\n' -stroke none -fill black -draw "rectangle $a0,$b0 $a1,$b1" ;;
    rature)
      # A check mark, then scribbled over from side to side.
      local zig
      zig=$(awk -v x0="$x0" -v x1="$x1" -v y0="$y0" -v y1="$y1" 'BEGIN {
        s = ""; n = 9; for (i = 0; i <= n; i++) { y = y0 + (y1 - y0) * i / n; x = (i % 2 == 0) ? x0 : x1; s = s " " x "," y }
        print s }')
      printf '%s\n' -stroke black -strokewidth 4.5 -fill none -draw "polyline $x0,$yc $xm,$ym $x1,$y0" \
        -strokewidth 4 -draw "polyline$zig" ;;
  esac
}

# cocher <variant> <plan> [<function>]: every page ticked as the plan says,
# with what the function (given the page number) draws over it (one
# argument a line), into
# cochees/<variant>; the plan is kept beside the pages as their truth.
cocher() {
  local variante=$1 plan=$2 apres=${3:-}
  mkdir -p "$dossier/cochees/$variante"
  cp "$plan" "$dossier/cochees/$variante/plan.txt"
  for page in "$dossier"/page*.png; do
    local n dessins=() une=()
    n=$(basename "$page" .png); n=${n#page}
    while read -r p k sorte x y l h; do
      [ "$p" = "$n" ] || continue
      mapfile -t une < <(marque "$sorte" "$x" "$y" "$l" "$h")
      dessins+=("${une[@]}")
    done < "$plan"
    if [ -n "$apres" ]; then
      mapfile -t une < <("$apres" "$n")
      dessins+=("${une[@]}")
    fi
    "$convert" "$page" "${dessins[@]}" -colorspace Gray "$dossier/cochees/$variante/page$n.png"
  done
}

# The plan with every mark turned into another kind, by rank: "crayon G",
# pencil crosses and check marks in turn at grey G; "decale D", pen crosses
# and check marks in turn, off by D % in each direction in turn (right, down,
# left, up and the diagonals).
replanifier() {
  local sortie=$1 mode=$2 valeur=$3 i=0 nouvelle angles=(0 90 180 270 45 135 225 315)
  : > "$sortie"
  while read -r p k _ x y l h; do
    case $mode in
      crayon) if (( i % 2 == 0 )); then nouvelle="crayon:$valeur"; else nouvelle="crayoncoche:$valeur"; fi ;;
      decale) if (( i % 2 == 0 )); then nouvelle=croix; else nouvelle=coche; fi
              nouvelle="$nouvelle@$valeur:${angles[$(( i % 8 ))]}" ;;
    esac
    echo "$p $k $nouvelle $x $y $l $h" >> "$sortie"
    i=$((i + 1))
  done < "$dossier/plan.txt"
}

# A dark crease across the whole sheet, a little slanted, through a row of
# boxes: on each copy another row (the rows by their number of boxes, most
# first); none on a page without boxes.
pli_rang() {
  local ligne
  ligne=$(awk -v n="$1" '$1 == n { r = sprintf("%.0f", $4 + $6 / 2); c[r]++; y[r] = $4 + $6 / 2 }
                         END { for (r in c) print c[r], y[r] }' "$dossier/cases.txt" |
          sort -k1,1nr -k2,2n | sed -n "$(( ($1 - 1) / 2 % 3 + 1 ))p" | cut -d' ' -f2)
  [ -n "$ligne" ] || return 0
  printf '%s\n' -stroke 'gray(70)' -strokewidth 3 -fill none \
    -draw "line 0,$(px "$(calc "$ligne - 2")") 1654,$(px "$(calc "$ligne + 2")")"
}
# A dark crease from one corner of the sheet to the other, one diagonal or
# the other from page to page.
pli_diagonal() {
  local trait="line 0,0 1654,2339"
  (( $1 % 2 )) || trait="line 1654,0 0,2339"
  printf '%s\n' -stroke 'gray(70)' -strokewidth 3 -fill none -draw "$trait"
}
# A dried stain: a faint disc of 45 points, laid over the print, whose dark
# rim runs through the centre of the page's first empty round box.
tache() {
  local boite
  boite=$(awk -v n="$1" 'FNR == NR { if ($1 == n) pris[$2] = 1; next }
                         $1 == n && $7 == "ronde" && !($2 in pris) { print $3 + $5 / 2, $4 + $6 / 2; exit }' \
          "$dossier/plan.txt" "$dossier/cases.txt")
  [ -n "$boite" ] || return 0
  read -r cx cy <<< "$boite"
  local ox oy
  ox=$(calc "$cx - 45 * 0.866"); oy=$(calc "$cy - 45 * 0.5")
  printf '%s\n' '(' +clone -fill white -colorize 100 -fill 'gray(242)' -stroke 'gray(115)' -strokewidth 4 \
    -draw "circle $(px "$ox"),$(px "$oy") $(px "$cx"),$(px "$cy")" ')' -compose multiply -composite
}

cocher normal "$dossier/plan.txt"
for g in 170 190 200; do
  replanifier "$dossier/plan_crayon_$g.txt" crayon $g
  cocher crayon_$g "$dossier/plan_crayon_$g.txt"
done
for d in 35 50; do
  replanifier "$dossier/plan_decale_$d.txt" decale $d
  cocher decale_$d "$dossier/plan_decale_$d.txt"
done
cocher pli_rang "$dossier/plan.txt" pli_rang
cocher pli_diagonal "$dossier/plan.txt" pli_diagonal
cocher tache "$dossier/plan.txt" tache

fond='#3a3a3a'
clair='#d4d4d4'
# photo <condition> <variant> <extension> <convert arguments…>: every page of
# the variant so.
photo() {
  local condition=$1 variante=$2 ext=$3; shift 3
  mkdir -p "$dossier/conditions/$condition"
  [ "$variante" = normal ] || cp "$dossier/cochees/$variante/plan.txt" "$dossier/conditions/$condition/plan.txt"
  for page in "$dossier"/cochees/"$variante"/page*.png; do
    "$convert" "$page" "$@" -strip -colorspace Gray -quality "${qualite:-85}" \
      "$dossier/conditions/$condition/$(basename "$page" .png).$ext"
  done
}
# On a table: a margin around the sheet, then turned as a camera sees it.
table() { echo -bordercolor "$1" -border 160 -background "$1" -virtual-pixel background; }
l=1654; h=2339
# A phone held at an angle, 1.35 page heights away, the near (bottom) edge
# `k` wider than the far one: where the framed picture's corners go.
biais() {
  awk -v k="$1" -v w=$((l + 320)) -v h=$((h + 320)) 'BEGIN {
    d = 1.35 * h; c = h / 2; s = k * d / (c * (2 + k)); co = sqrt(1 - s * s)
    n = split("-1 -1 1 -1 1 1 -1 1", v, " ")
    for (i = 1; i <= n; i += 2) {
      x = v[i] * w / 2; y = v[i + 1] * c; z = d - y * s
      printf "%d,%d %.1f,%.1f  ", (v[i] + 1) * w / 2, (v[i + 1] + 1) * h / 2, w / 2 + d * x / z, h / 2 + d * y * co / z
    }
  }'
}

photo scan normal png
for a in 5 10 15 20 25 30; do photo "rotation_$(printf %02d $a)" normal jpg $(table $fond) +distort SRT "$a"; done
photo rotation_-20 normal jpg $(table $fond) +distort SRT -20
photo perspective normal jpg $(table $fond) \
  -distort Perspective "0,0 150,120  $((l+320)),0 $((l+200)),190  $((l+320)),$((h+320)) $((l+150)),$((h+260))  0,$((h+320)) 120,$((h+150))"
for k in 10 20 25; do
  photo "trapeze_$k" normal jpg $(table $fond) +distort Perspective "$(biais "0.$k")"
done
photo lumiere_degradee normal jpg $(table $fond) \( +clone -sparse-color Barycentric "0,0 white  %[fx:w-1],%[fx:h-1] gray(128)" \) \
  -compose multiply -composite
photo lumiere_moitie normal jpg $(table $fond) -evaluate multiply 0.5
photo pose_sombre normal jpg $(table $fond) -evaluate multiply 0.48 -attenuate 0.3 +noise Gaussian
photo flou_1_5 normal jpg $(table $fond) +distort SRT 3 -blur 0x1.5
qualite=40 photo jpeg_40 normal jpg $(table $fond) +distort SRT -4
# A hand's shadow over the left of the sheet (the framed picture is l + 320 by h + 320).
photo ombre normal jpg $(table $fond) \( +clone -fill white -colorize 100 -fill 'gray(110)' \
  -draw "polygon 0,0 $(( (l + 320) * 55 / 100 )),0 $(( (l + 320) * 20 / 100 )),$((h + 320)) 0,$((h + 320))" \
  -blur 0x40 \) -compose multiply -composite
photo coin_hors_cadre normal jpg $(table $fond) +distort SRT 4 -gravity southeast -crop 90%x93%+0+0 +repage
photo feuille_ondulee normal jpg $(table $fond) -background $fond -wave 7x1400
photo petite_dans_le_cadre normal jpg -resize 42% -bordercolor $fond -border 700x520 +distort SRT 6
photo bureau_clair normal jpg $(table $clair) +distort SRT 10
photo a_l_envers normal jpg $(table $fond) +distort SRT 183
photo telephone normal jpg $(table $fond) +distort SRT 12 \( +clone -sparse-color Barycentric "0,0 white  %[fx:w-1],0 gray(150)" \) \
  -compose multiply -composite -blur 0x0.8 -attenuate 0.3 +noise Gaussian
# The sheets ticked otherwise, on the table, turned a little.
for v in crayon_170 crayon_190 crayon_200 decale_35 decale_50 pli_rang pli_diagonal tache; do
  photo "$v" "$v" jpg $(table $fond) +distort SRT 4
done

"$banc" lire "$dossier"
