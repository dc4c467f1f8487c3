#!/usr/bin/env bash
# Makes the office and PDF documents that the corpus readers and the office
# text extraction are checked on, as LibreOffice writes them: flat
# OpenDocument sources written here are converted by LibreOffice in headless
# mode. The Word document keeps a text box (which LibreOffice, like Word,
# writes twice), a tab, a line break and a table; the PDFs are a few pages
# of prose in several faces, as LibreOffice lays them out (fonts by
# reference, ToUnicode maps, compressed streams). The tests compare what the
# PDF reader finds with what pdftotext finds in the same files.
# Needs LibreOffice (libreoffice-writer-nogui, -calc-nogui, -impress-nogui);
# run from the repository root.
set -euo pipefail
cd "$(dirname "$0")/../.."
corpus=tests/app/qualitatif/references
bureau=tests/app/serveur/references
mkdir -p "$corpus" "$bureau"
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT

espaces='xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:office-value="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'

# An interview: a heading, a paragraph holding a text box, a tab, a line
# break, a table whose second cell holds two paragraphs, and spaces kept.
cat > "$travail/entretien.fodt" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<office:document $espaces office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:h text:outline-level="1">Entretien avec une enseignante</text:h>
<text:p>Avant la boîte <draw:frame draw:name="Cadre1" text:anchor-type="as-char" svg:width="5cm" svg:height="2cm"><draw:text-box><text:p>Texte dans la boîte</text:p></draw:text-box></draw:frame> après la boîte.</text:p>
<text:p>Colonne A<text:tab/>Colonne B</text:p>
<text:p>Ligne un<text:line-break/>Ligne deux</text:p>
<text:p>Trois<text:s text:c="3"/>blancs &lt;gardés&gt; &amp; cætera</text:p>
<table:table table:name="T"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell><table:table-cell><text:p>b</text:p><text:p>c</text:p></table:table-cell></table:table-row>
</table:table>
<text:p>Fin de l’entretien.</text:p>
</office:text></office:body></office:document>
EOF

# Three pages of prose in a regular, a bold and an italic serif face.
cat > "$travail/rapport.fodt" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<office:document $espaces office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
 <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
 <style:font-face style:name="DejaVu Sans" svg:font-family="'DejaVu Sans'"/>
</office:font-face-decls>
<office:automatic-styles>
 <style:style style:name="Saut" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
 <style:style style:name="Corps" style:family="paragraph"><style:text-properties style:font-name="Liberation Serif" fo:font-size="12pt"/></style:style>
 <style:style style:name="Gras" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="Sans" style:family="text"><style:text-properties style:font-name="DejaVu Sans" fo:font-style="italic"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:h text:outline-level="1">Rapport de l’enquête sur l’école</text:h>
<text:p text:style-name="Corps">La première visite a eu lieu au village de Kanoroba, où une fille de douze ans nous a reçus. Les officiers du district avaient prévenu les familles : « Vous serez interrogés un à un. » Nous avons noté chaque réponse sans la corriger.</text:p>
<text:p text:style-name="Corps">Le maître d’école, <text:span text:style-name="Gras">Monsieur Ouattara</text:span>, enseigne à quarante-deux élèves. Il explique que l’effectif a doublé depuis 2019 et que le réfectoire est devenu trop petit.</text:p>
<text:p text:style-name="Saut">Deuxième page : les réponses des parents.</text:p>
<text:p text:style-name="Corps">Une mère dit : <text:span text:style-name="Sans">« Nous voulons que nos enfants lisent mieux que nous. »</text:span> Un père ajoute qu’il paie les fournitures chaque trimestre, à peu près 3 500 francs.</text:p>
<text:p text:style-name="Corps">Œuvre commune, la cantine fonctionne grâce aux femmes du groupement, qui cultivent un champ d’ignames et d’aubergines.</text:p>
<text:p text:style-name="Saut">Troisième page : conclusions.</text:p>
<text:p text:style-name="Corps">Les données confirment l’hypothèse initiale ; la suite de l’étude portera sur la fréquentation des filles au collège.</text:p>
</office:text></office:body></office:document>
EOF

# A workbook of two named sheets (a shared string used twice, a number, an
# empty cell inside a row) and an empty third sheet.
cat > "$travail/classeur.fods" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<office:document $espaces office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="Réponses">
<table:table-row><table:table-cell office:value-type="string"><text:p>Nom</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Âge</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Ville</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Awa</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="34"><text:p>34</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Bouaké</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Koffi</text:p></table:table-cell><table:table-cell/><table:table-cell office:value-type="string"><text:p>Bouaké</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Notes">
<table:table-row><table:table-cell office:value-type="string"><text:p>Saisie &lt;terminée&gt; &amp; vérifiée</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Vide"><table:table-row><table:table-cell/></table:table-row></table:table>
</office:spreadsheet></office:body></office:document>
EOF

# A presentation of three slides.
cat > "$travail/diaporama.fodp" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<office:document $espaces office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:body><office:presentation>
<draw:page draw:name="p1"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Enquête sur l’école</text:p><text:p>Kanoroba, mars</text:p></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="p2"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Méthode</text:p></draw:text-box></draw:frame></draw:page>
<draw:page draw:name="p3"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Résultats &amp; suites</text:p></draw:text-box></draw:frame></draw:page>
</office:presentation></office:body></office:document>
EOF

convertir() {  # source, format, folder
  soffice --headless -env:UserInstallation=file://"$travail/profil" \
    --convert-to "$2" --outdir "$3" "$1" >/dev/null 2>&1
}
convertir "$travail/entretien.fodt" docx "$travail"
convertir "$travail/entretien.fodt" odt "$travail"
convertir "$travail/entretien.fodt" pdf "$travail"
convertir "$travail/rapport.fodt" pdf "$travail"
convertir "$travail/classeur.fods" xlsx "$travail"
convertir "$travail/classeur.fods" ods "$travail"
convertir "$travail/diaporama.fodp" pptx "$travail"
convertir "$travail/diaporama.fodp" odp "$travail"

cp "$travail/entretien.docx" "$corpus/entretien_libreoffice.docx"
cp "$travail/entretien.pdf" "$corpus/entretien_libreoffice.pdf"
cp "$travail/rapport.pdf" "$corpus/rapport_libreoffice.pdf"
for f in entretien.odt classeur.xlsx classeur.ods diaporama.pptx diaporama.odp; do
  cp "$travail/$f" "$bureau/${f%.*}_libreoffice.${f##*.}"
done
