#!/usr/bin/env bash
# The set-up script's rules, on fixture systems: which system it accepts,
# which backports lines count as present, the backports entry it would write
# from the machine's own Debian source, and its refusals (it changes nothing
# then). Run with the path of scripts/preparer.sh.
set -uo pipefail
preparer=$1
racine=$(mktemp -d)
trap 'rm -rf "$racine"' EXIT
echecs=0
cas=0

# Reads the script's functions without running it.
# shellcheck source=/dev/null
source "$preparer"
set +e

verifier() {  # name, expected, actual
  cas=$((cas + 1))
  if [ "$2" != "$3" ]; then
    echecs=$((echecs + 1))
    printf 'FAILED: %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
  fi
}

# A fixture apt folder; $1 is the name, then pairs of (file, content).
apt_de() {
  local d="$racine/$1"; shift
  mkdir -p "$d/sources.list.d"
  while [ $# -gt 0 ]; do printf '%b' "$2" > "$d/$1"; shift 2; done
  echo "$d"
}

cle=/usr/share/keyrings/debian-archive-keyring.gpg
deb822="Types: deb\n# a comment inside the stanza\nURIs: http://miroir.exemple/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: $cle\n\nTypes: deb\nURIs: http://miroir.exemple/debian-security\nSuites: bookworm-security\nComponents: main\nSigned-By: $cle\n"

# --- The system ---------------------------------------------------------------
systemes=(
  "debian 12|ID=debian\nVERSION_ID=\"12\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n|oui"
  "debian 11|ID=debian\nVERSION_ID=\"11\"\n|non"
  "ubuntu|ID=ubuntu\nID_LIKE=debian\nVERSION_ID=\"22.04\"\n|non"
  "nothing|-|non"
)
for ligne in "${systemes[@]}"; do
  IFS='|' read -r nom contenu attendu <<< "$ligne"
  OS_RELEASE="$racine/os-release-${nom// /-}"
  [ "$contenu" = - ] || printf '%b' "$contenu" > "$OS_RELEASE"
  if debian_12; then reel=oui; else reel=non; fi
  verifier "Debian 12: $nom" "$attendu" "$reel"
done

# --- Backports present or not ---------------------------------------------------
presences=(
  "active line|sources.list.d/backports.list|deb http://miroir.exemple/debian bookworm-backports main\n|oui"
  "line with options|sources.list|deb [ arch=amd64 signed-by=$cle ] http://miroir.exemple/debian bookworm-backports main\n|oui"
  "commented line|sources.list.d/backports.list|# deb http://miroir.exemple/debian bookworm-backports main\n|non"
  "indented comment|sources.list|   #deb http://miroir.exemple/debian bookworm-backports main\n|non"
  "source packages only|sources.list|deb-src http://miroir.exemple/debian bookworm-backports main\n|non"
  "file apt ignores|sources.list.d/backports.list.disabled|deb http://miroir.exemple/debian bookworm-backports main\n|non"
  "deb822 suite|sources.list.d/debian.sources|Types: deb\nURIs: http://miroir.exemple/debian\nSuites: bookworm bookworm-backports\nComponents: main\n|oui"
  "deb822 disabled|sources.list.d/debian.sources|Types: deb\nURIs: http://miroir.exemple/debian\nSuites: bookworm-backports\nComponents: main\nEnabled: no\n|non"
  "deb822 without it|sources.list.d/debian.sources|$deb822|non"
)
n=0
for ligne in "${presences[@]}"; do
  IFS='|' read -r nom fichier contenu attendu <<< "$ligne"
  n=$((n + 1))
  APT_SOURCES=$(apt_de "presence$n" "$fichier" "$contenu")
  if backports_actif; then reel=oui; else reel=non; fi
  verifier "backports present: $nom" "$attendu" "$reel"
done

# --- The entry written: the machine's mirror and key ----------------------------
entrees=(
  "deb822 with key|sources.list.d/debian.sources|$deb822|deb [signed-by=$cle] http://miroir.exemple/debian bookworm-backports main"
  "line with options|sources.list|deb [arch=amd64 signed-by=/etc/cle.gpg] https://autre.exemple/debian bookworm main contrib\n|deb [signed-by=/etc/cle.gpg] https://autre.exemple/debian bookworm-backports main"
  "plain line|sources.list|# deb http://vieux.exemple/debian bookworm main\ndeb http://miroir.exemple/debian/ bookworm main\n|deb http://miroir.exemple/debian/ bookworm-backports main"
  "deb822 key inside|sources.list.d/debian.sources|Types: deb\nURIs: http://miroir.exemple/debian\nSuites: bookworm\nComponents: main\nSigned-By:\n -----BEGIN PGP PUBLIC KEY BLOCK-----\n .\n mQINBGPL\n -----END PGP PUBLIC KEY BLOCK-----\n|deb http://miroir.exemple/debian bookworm-backports main"
  "security only|sources.list|deb http://miroir.exemple/debian-security bookworm-security main\n|"
  "no source|sources.list||"
)
n=0
for ligne in "${entrees[@]}"; do
  IFS='|' read -r nom fichier contenu attendu <<< "$ligne"
  n=$((n + 1))
  APT_SOURCES=$(apt_de "entree$n" "$fichier" "$contenu")
  verifier "backports entry: $nom" "$attendu" "$(entree_backports)"
done

# --- Refusals: a sentence, a failure, and nothing written --------------------------
paquets=(paquet-absent-des-essais)
paquets_backports=()
refus=(
  "not Debian 12|ID=ubuntu\nVERSION_ID=\"22.04\"\nPRETTY_NAME=\"Ubuntu 22.04\"\n|deb http://miroir.exemple/debian bookworm main\n|Ce script installe les paquets de Debian 12"
  "no Debian source|ID=debian\nVERSION_ID=\"12\"\n||Aucune source active de Debian 12"
)
n=0
for ligne in "${refus[@]}"; do
  IFS='|' read -r nom systeme sources phrase <<< "$ligne"
  n=$((n + 1))
  OS_RELEASE="$racine/os-release-refus$n"
  printf '%b' "$systeme" > "$OS_RELEASE"
  APT_SOURCES=$(apt_de "refus$n" sources.list "$sources")
  sortie=$( (principal) 2>&1 >/dev/null)
  code=$?
  verifier "refusal: $nom, exit code" 1 "$code"
  verifier "refusal: $nom, sentence" oui "$([[ "$sortie" == "$phrase"* ]] && echo oui || echo "non: $sortie")"
  verifier "refusal: $nom, nothing written" "" "$(ls "$APT_SOURCES/sources.list.d")"
done

echo "$((cas - echecs)) of $cas checks as expected"
[ "$echecs" -eq 0 ]
