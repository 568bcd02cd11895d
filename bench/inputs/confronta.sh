#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# One input event's time beside that of another build (an earlier commit's bench_inputs, built in
# its own worktree): the two binaries run alternately, in pairs, so that a machine whose speed
# drifts affects both alike. Prints each run's medians, then the median over the runs of each
# binary and their ratio, for the event alone and with the repaint.
#   confronta.sh BENCH_INPUTS_NUOVO BENCH_INPUTS_VECCHIO [COPPIE=6] [CAMPIONI=1000]
set -eu
if [ $# -lt 2 ]; then
    echo "uso: $0 BENCH_INPUTS_NUOVO BENCH_INPUTS_VECCHIO [COPPIE] [CAMPIONI]" >&2
    exit 2
fi
nuovo=$1
vecchio=$2
coppie=${3:-6}
campioni=${4:-1000}
export QT_QPA_PLATFORM=offscreen
risultati=$(mktemp)
trap 'rm -f "$risultati"' EXIT

# Prints "alone withRepaint" medians in ms of one run.
misura() {
    "$1" "$campioni" | awk '/event alone/ {a=$4} /event \+ repaint/ {r=$5} END {print a, r}'
}

i=0
while [ "$i" -lt "$coppie" ]; do
    # Which goes first alternates too.
    if [ $((i % 2)) -eq 0 ]; then ordine="nuovo vecchio"; else ordine="vecchio nuovo"; fi
    for chi in $ordine; do
        if [ "$chi" = nuovo ]; then bin=$nuovo; else bin=$vecchio; fi
        echo "$chi $(misura "$bin")" >>"$risultati"
    done
    i=$((i + 1))
done

awk '
function mediana(v, n,    i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
{ printf "  %-7s  alone %.3f ms   with repaint %.3f ms\n", $1, $2, $3 }
$1 == "nuovo"   { na++; nA[na] = $2; nR[na] = $3 }
$1 == "vecchio" { va++; vA[va] = $2; vR[va] = $3 }
END {
    a1 = mediana(nA, na); r1 = mediana(nR, na); a0 = mediana(vA, va); r0 = mediana(vR, va)
    printf "median of %d runs each (per-run medians, ms)\n", na
    printf "                 new      old      new/old\n"
    printf "  alone        %6.3f   %6.3f   %.2fx\n", a1, a0, a1 / a0
    printf "  with repaint %6.3f   %6.3f   %.2fx\n", r1, r0, r1 / r0
}' "$risultati"
