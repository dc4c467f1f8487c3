#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the whole suite
# in a release build, then the whole suite again (the application, its host
# program, the engine and the walk of the main road in a real window) under
# AddressSanitizer, with leak detection, and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/preparer.sh
taches=$(nproc)
cmake --preset release >/dev/null
cmake --build --preset release -j "$taches"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$taches"
ctest --preset release -j "$taches"
ctest --preset debug -j "$taches"
