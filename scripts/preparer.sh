#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the program need.
# Idempotent: when every package is present it only checks and returns at once.
# Before it changes anything it checks that the system is Debian 12, and it
# takes the address of bookworm-backports from the machine's own Debian source
# (its mirror and its key), never from a fixed host.
set -euo pipefail

paquets=(
  # build: clang, as GCC 12 miscompiles coroutines; its sanitizer runtimes and
  # the symbolizer that names the lines of their reports
  build-essential clang-19 libclang-rt-19-dev llvm-19 cmake ninja-build ccache pkg-config git python3
  # application
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-multimedia-dev qt6-speech-dev qt6-speech-speechd-plugin qt6-pdf-dev qt6-svg-dev qt6-image-formats-plugins
  qt6-qpa-plugins qt6-declarative-dev libgl-dev libxkbcommon-dev
  libzip-dev zlib1g-dev libzxing-dev qcoro-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev
  fonts-inter fonts-material-design-icons-iconfont
  # Qt's own dialogs in French; the opener that says whether a program took a file or a page
  qt6-translations-l10n xdg-utils
  # engine
  libsimdjson-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openbox x11-utils python3-jsonschema
  qpdf poppler-utils img2pdf unzip zip zbar-tools imagemagick libxml2-utils librsvg2-bin readstat libreadstat-dev pspp sqlite3 openssl
  sox espeak-ng speech-dispatcher speech-dispatcher-espeak-ng
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
)
# SQLCipher 4 (SQLite 3.46: STRICT tables, upserts) comes from bookworm-backports;
# bookworm's own sqlcipher is 3.4.
paquets_backports=(libsqlcipher-dev)

# Where apt and the system describe themselves; the tests point these at fixtures.
APT_SOURCES=${APT_SOURCES:-/etc/apt}
OS_RELEASE=${OS_RELEASE:-/etc/os-release}

# True on Debian 12 (bookworm), read from os-release.
debian_12() {
  [ -r "$OS_RELEASE" ] || return 1
  local id version
  id=$(. "$OS_RELEASE" && echo "${ID:-}")
  version=$(. "$OS_RELEASE" && echo "${VERSION_ID:-}")
  [ "$id" = debian ] && [ "$version" = 12 ]
}

# The apt source files apt reads: sources.list, then *.list and *.sources in
# sources.list.d (other names, such as "x.list.disabled", apt ignores).
fichiers_sources() {
  local f
  [ -f "$APT_SOURCES/sources.list" ] && echo "$APT_SOURCES/sources.list"
  for f in "$APT_SOURCES"/sources.list.d/*.list "$APT_SOURCES"/sources.list.d/*.sources; do
    [ -f "$f" ] && echo "$f"
  done
  return 0
}

# Every active "deb" source, one per line: "<suite> <URI> <signed-by or ->".
# One-line entries ("deb [options] URI suite components") that are not
# commented out, and deb822 stanzas (Types, URIs, Suites, Signed-By) that are
# not "Enabled: no"; deb-src entries are left out.
sources_actives() {
  local f
  while read -r f; do
    case "$f" in
      *.sources)
        awk 'BEGIN { RS = ""; FS = "\n" }
          {
            types = uris = suites = cle = ""; actif = 1
            for (i = 1; i <= NF; i++) {
              ligne = $i
              if (ligne ~ /^[[:space:]]*#/) continue
              n = index(ligne, ":"); if (n == 0) continue
              champ = tolower(substr(ligne, 1, n - 1)); valeur = substr(ligne, n + 1)
              gsub(/^[[:space:]]+|[[:space:]]+$/, "", valeur)
              if (champ == "types") types = valeur
              else if (champ == "uris") uris = valeur
              else if (champ == "suites") suites = valeur
              else if (champ == "signed-by") cle = valeur
              else if (champ == "enabled" && tolower(valeur) == "no") actif = 0
            }
            if (!actif || (" " types " ") !~ / deb /) next
            nu = split(uris, u, /[[:space:]]+/); ns = split(suites, s, /[[:space:]]+/)
            for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) print s[b], u[a], (cle == "" ? "-" : cle)
          }' "$f"
        ;;
      *)
        awk '{
            sub(/#.*/, "")
            if ($1 != "deb") next
            i = 2; cle = "-"
            if ($2 ~ /^\[/) {
              options = ""
              for (; i <= NF; i++) { options = options " " $i; if ($i ~ /\]$/) { i++; break } }
              if (match(options, /signed-by=[^] ]+/)) cle = substr(options, RSTART + 10, RLENGTH - 10)
            }
            if (i + 1 <= NF) print $(i + 1), $i, cle
          }' "$f"
        ;;
    esac
  done < <(fichiers_sources)
}

# True when an active source already gives bookworm-backports.
backports_actif() {
  sources_actives | awk '$1 == "bookworm-backports" { trouve = 1 } END { exit !trouve }'
}

# The one-line entry of bookworm-backports on the mirror (and with the key
# file) of the machine's source of bookworm; nothing when it has none. A key
# written inside a deb822 stanza has no one-line form: apt's trusted keys,
# the Debian archive's among them, then apply.
entree_backports() {
  sources_actives | awk '$1 == "bookworm" {
      print "deb " ($3 ~ /^\// ? "[signed-by=" $3 "] " : "") $2 " bookworm-backports main"
      exit
    }'
}

principal() {
  local manquants=() p version entree
  for p in "${paquets[@]}" "${paquets_backports[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
  done
  # The bookworm libsqlcipher-dev counts as missing: we need version 4.
  if [[ " ${manquants[*]} " != *" libsqlcipher-dev "* ]]; then
    version=$(dpkg-query -W -f='${Version}' libsqlcipher-dev)
    dpkg --compare-versions "$version" ge 4 || manquants+=(libsqlcipher-dev)
  fi
  [ ${#manquants[@]} -eq 0 ] && return 0

  if ! debian_12; then
    local nom
    nom=$( ( . "$OS_RELEASE" 2>/dev/null && echo "${PRETTY_NAME:-}" ) || true)
    echo "Ce script installe les paquets de Debian 12 (bookworm) et ce système est ${nom:-inconnu} :" \
         "installez à la main les paquets qu'il nomme (il en manque : ${manquants[*]})." >&2
    return 1
  fi

  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  export DEBIAN_FRONTEND=noninteractive

  if ! backports_actif; then
    entree=$(entree_backports)
    if [ -z "$entree" ]; then
      echo "Aucune source active de Debian 12 (bookworm) n'est configurée pour apt :" \
           "ajoutez celle de votre miroir, puis relancez ce script." >&2
      return 1
    fi
    echo "$entree" | $sudo tee "$APT_SOURCES/sources.list.d/bookworm-backports.list" >/dev/null
  fi
  echo "Installation des paquets manquants : ${manquants[*]}"
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${paquets[@]}"
  $sudo apt-get install -y -qq --no-install-recommends -t bookworm-backports "${paquets_backports[@]}"
}

# Run, not read by the tests of its rules.
if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  principal "$@"
fi
