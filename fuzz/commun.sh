# Shared by the fuzz scripts, sourced first with the target and the script's
# own arguments:  source "$(dirname "$0")/commun.sh" fuzz_<target> "$@"
# Builds the target with the "fuzz" preset (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and leaves the shell in build/fuzz/<target>, where
# its logs, corpus and crash inputs stay (libFuzzer names its workers' logs
# fuzz-<n>.log in the current folder: two targets run side by side in one
# folder would write over each other's), with $source (the checkout), $duree (the
# seconds asked, default 300) and $echantillons (the folder of outside sample
# files). clang-19 and libclang-rt-19-dev come from scripts/preparer.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source=$PWD
duree=${2:-300}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 4 --target "$1"
echantillons=$(sed -n 's/^TESSAMURO_CORPUS:PATH=//p' build/fuzz/CMakeCache.txt)
mkdir -p "build/fuzz/$1"
cd "build/fuzz/$1"
ln -sfn ../bin bin
