#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and the program need.
# Idempotent: when every package is present it only checks and returns at once.
set -euo pipefail

paquets=(
  # build
  build-essential cmake ninja-build ccache pkg-config git python3
  # application
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-multimedia-dev qt6-speech-dev qt6-speech-speechd-plugin qt6-pdf-dev qt6-svg-dev qt6-image-formats-plugins
  qt6-qpa-plugins qt6-declarative-dev libgl-dev libxkbcommon-dev
  libzip-dev zlib1g-dev libzxing-dev qcoro-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev
  fonts-inter fonts-material-design-icons-iconfont
  # engine
  libsimdjson-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  qpdf poppler-utils zbar-tools libxml2-utils librsvg2-bin readstat pspp sqlite3 openssl
  sox espeak-ng speech-dispatcher speech-dispatcher-espeak-ng
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
)
# SQLCipher 4 (SQLite 3.46: STRICT tables, upserts) comes from bookworm-backports;
# bookworm's own sqlcipher is 3.4.
paquets_backports=(libsqlcipher-dev)

manquants=()
for p in "${paquets[@]}" "${paquets_backports[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
# The bookworm libsqlcipher-dev counts as missing: we need version 4.
if [[ " ${manquants[*]} " != *" libsqlcipher-dev "* ]]; then
  version=$(dpkg-query -W -f='${Version}' libsqlcipher-dev)
  dpkg --compare-versions "$version" ge 4 || manquants+=(libsqlcipher-dev)
fi
[ ${#manquants[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive

liste=/etc/apt/sources.list.d/bookworm-backports.list
if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo 'deb http://deb.debian.org/debian bookworm-backports main' | $sudo tee "$liste" >/dev/null
fi
echo "Installation des paquets manquants : ${manquants[*]}"
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${paquets[@]}"
$sudo apt-get install -y -qq --no-install-recommends -t bookworm-backports "${paquets_backports[@]}"
