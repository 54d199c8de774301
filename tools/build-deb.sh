#!/usr/bin/env bash
# Builds the Debian package build-release/hof0318_<version>_amd64.deb from the
# optimised build and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
rm -f build-release/hof0318_*_amd64.deb
(cd build-release && cpack -G DEB)
deb=$(ls build-release/hof0318_*_amd64.deb)
lintian --fail-on error "$deb"
echo "Package: $deb"
echo "Install it with: sudo apt install ./$deb"
