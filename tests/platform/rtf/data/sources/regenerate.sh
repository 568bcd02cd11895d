#!/usr/bin/env bash
# Rebuilds the LibreOffice-made RTF files of the corpus (lo_*.rtf) from these sources.
set -euo pipefail
cd "$(dirname "$0")"
profile=$(mktemp -d /tmp/lo-profile-XXXXXX)
out=$(mktemp -d /tmp/lo-out-XXXXXX)
trap 'rm -rf "$profile" "$out"' EXIT
soffice -env:UserInstallation="file://$profile" --headless \
  --convert-to "rtf:Rich Text Format" --outdir "$out" ./*.fodt
soffice -env:UserInstallation="file://$profile" --headless --infilter="HTML (StarWriter)" \
  --convert-to "rtf:Rich Text Format" --outdir "$out" ./*.html
for f in "$out"/*.rtf; do
  cp "$f" "../lo_$(basename "$f")"
done
