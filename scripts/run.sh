#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up the machine, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "==> Installing the Debian packages the program needs"
bash scripts/install-deps.sh

echo "==> Configuring"
cmake --preset default

echo "==> Building"
cmake --build --preset default --target doppia-risonanza

echo "==> Starting the program"
exec ./build/default/src/app/doppia-risonanza "$@"
