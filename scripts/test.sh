#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up the machine, builds and runs the whole test suite.
#   scripts/test.sh          the normal build (preset "default")
#   scripts/test.sh asan     the same tests under AddressSanitizer + UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

echo "==> Installing the Debian packages the build and the tests need"
bash scripts/install-deps.sh

echo "==> Configuring (preset: $preset)"
cmake --preset "$preset"

echo "==> Building"
cmake --build --preset "$preset"

echo "==> Running the tests"
# One test program per processor, four at most (a sanitizer build's programs are large): each
# has its own settings folder and temporary files.
processori=$(nproc)
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$((processori < 4 ? processori : 4))}"
ctest --preset "$preset"
