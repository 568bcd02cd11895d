// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdint>

// Why a quantity of the check could not be computed, as a code: the calculation carries no text,
// so a table of millions of buildings pays for a reason only where there is one.
enum class Motivo : std::uint8_t {
    Nessuno,
    AltezzaNegativa,
    T1FuoriScala,
    T1Nullo,
    F1FuoriScala,
    ProfonditaNonValida,
    Vs1NonValida,
    Vs2NonValida,
    Vs30FuoriScala,
    AmpiezzaFuoriScala,
    FtFuoriScala,
    FrequenzaNulla,
    DifferenzaFuoriScala,
};

// The one-line Italian reason the window shows; empty for Nessuno.
QString testoMotivo(Motivo m);
