#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package the build, the program and the tests need.
# Idempotent: packages already present are skipped, and `apt-get update` runs
# only when something is missing.
#   scripts/install-deps.sh          build, run and test
#   scripts/install-deps.sh --dev    also the tools for screenshots and fuzzing
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev-tools
  libgl-dev libmseed-dev libfftw3-dev
  # run
  qt6-qpa-plugins qt6-translations-l10n libqt6svg6 qt6-image-formats-plugins
  fonts-liberation fonts-dejavu-core fonts-dejavu-extra
  # tests: RTF interoperability and PDF checks
  libreoffice-writer-nogui unrtf pandoc poppler-utils
  # packaging: the icon's sizes, the Debian package and the checks Debian uses
  librsvg2-bin gzip dpkg-dev lintian desktop-file-utils appstream
  shared-mime-info xdg-utils libglib2.0-bin
)
if [[ "${1:-}" == "--dev" ]]; then
  packages+=(xvfb xauth imagemagick xdotool clang libclang-rt-14-dev librsvg2-bin)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install-deps: all ${#packages[@]} packages already installed"
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "install-deps: done"
