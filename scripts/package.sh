#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of the program from the default build.
#   scripts/package.sh             builds the default preset if needed, runs cpack and leaves
#                                  doppia-risonanza_<version>_amd64.deb in the repository's root
#   scripts/package.sh --verifica  then the checks Debian uses on it (desktop-file-validate,
#                                  appstreamcli validate-tree, lintian) and an install test: the package
#                                  installed with apt-get, the program run, the file type
#                                  asked of xdg-mime, and the package removed again (root or sudo)
set -euo pipefail
cd "$(dirname "$0")/.."
radice=$PWD

verifica=false
case "${1:-}" in
  "") ;;
  --verifica) verifica=true ;;
  *) echo "uso: scripts/package.sh [--verifica]" >&2; exit 2 ;;
esac

echo "==> Installing the Debian packages the build and the package need"
bash scripts/install-deps.sh

echo "==> Configuring and building (preset: default)"
cmake --preset default
cmake --build --preset default

echo "==> Packaging"
rm -f build/default/doppia-risonanza_*.deb "$radice"/doppia-risonanza_*.deb
(cd build/default && cpack -G DEB)
pacchetti=(build/default/doppia-risonanza_*_amd64.deb)
if [[ ${#pacchetti[@]} -ne 1 || ! -f ${pacchetti[0]} ]]; then
  echo "package.sh: cpack did not write exactly one doppia-risonanza_*_amd64.deb" >&2
  exit 1
fi
cp "${pacchetti[0]}" "$radice/"
deb="$radice/$(basename "${pacchetti[0]}")"
echo "package.sh: $deb"

if ! $verifica; then
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
lavoro=$(mktemp -d)
installato=false
pulisci() {
  if $installato; then
    echo "==> Removing the package"
    "${sudo[@]}" apt-get purge -y -q doppia-risonanza >/dev/null || true
  fi
  rm -rf "$lavoro"
}
trap pulisci EXIT

echo "==> The package's contents"
dpkg-deb --info "$deb"
# Every file and folder belongs to root.
if dpkg-deb --contents "$deb" | awk '$2 != "root/root" { print; bad = 1 } END { exit !bad }'; then
  echo "package.sh: files not owned by root/root" >&2
  exit 1
fi
dpkg-deb -x "$deb" "$lavoro/contenuto"

echo "==> desktop-file-validate"
# It fails only on errors: a warning or a hint fails here too.
rilievi=$(desktop-file-validate "$lavoro"/contenuto/usr/share/applications/*.desktop 2>&1) || {
  echo "$rilievi"; exit 1; }
if [[ -n $rilievi ]]; then echo "$rilievi"; exit 1; fi

echo "==> appstreamcli validate-tree --no-net --strict"
# The whole tree: the metadata, and the desktop entry its launchable names.
appstreamcli validate-tree --no-net --strict "$lavoro/contenuto"

echo "==> lintian"
lintian --fail-on error,warning --info "$deb"

echo "==> Install test"
export DEBIAN_FRONTEND=noninteractive
installato=true
"${sudo[@]}" apt-get install -y -q "$deb"
programma=/usr/bin/doppia-risonanza
"$programma" --version

# The README's batch example, run by the installed program: its commands (the "$ " lines) in
# a scratch folder, their output against the lines the README shows.
awk '/^Example:/ { esempio = 1; next }
     esempio && /^```sh/ { dentro = 1; next }
     dentro && /^```/ { exit }
     dentro' README.md > "$lavoro/esempio"
grep '^\$ ' "$lavoro/esempio" | sed 's/^\$ //; s|^doppia-risonanza |'"$programma"' |' > "$lavoro/comandi.sh"
grep -v '^\$ ' "$lavoro/esempio" > "$lavoro/atteso"
if [[ ! -s "$lavoro/comandi.sh" || ! -s "$lavoro/atteso" ]]; then
  echo "package.sh: no batch example found in README.md" >&2
  exit 1
fi
(cd "$lavoro" && bash comandi.sh) > "$lavoro/uscita"
diff -u "$lavoro/atteso" "$lavoro/uscita"
echo "package.sh: the README's batch example gives the output it shows"

# The data files' type, its icon and the program that opens them, as a file manager asks
# (GIO reads the shared-mime-info database; xdg-mime without a desktop would ask `file`).
printf '8\r\ncalcestruzzo armato\r\n10\r\nargilla\r\nmarna\r\n180\r\n800\r\n' > "$lavoro/progetto.tqs"
attributo() { gio info -a "standard::$1" "$lavoro/progetto.tqs" | sed -n "s/^ *standard::$1: //p"; }
tipo=$(attributo content-type)
icona=$(attributo icon)
predefinito=$(xdg-mime query default application/x-doppia-risonanza)
echo "tipo: $tipo; icona: $icona; xdg-mime query default: $predefinito"
if [[ $tipo != application/x-doppia-risonanza || $icona != doppia-risonanza,* \
      || $predefinito != doppia-risonanza.desktop ]]; then
  echo "package.sh: the data file is not typed, drawn or given to the program as it should" >&2
  exit 1
fi

echo "package.sh: all checks passed"
