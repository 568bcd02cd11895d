// SPDX-License-Identifier: GPL-3.0-or-later
#include "motivi.h"

using namespace Qt::StringLiterals;

QString testoMotivo(Motivo m)
{
    // Nessuno breaks out to the empty return below, which is also what any value outside the named
    // cases gets; every other code maps to one fixed Italian line.
    switch (m) {
    case Motivo::Nessuno:
        break;
    case Motivo::AltezzaNegativa:
        return u"Altezza negativa: periodo T1 non calcolabile"_s;
    case Motivo::T1FuoriScala:
        return u"Periodo T1 fuori scala"_s;
    case Motivo::T1Nullo:
        return u"Periodo T1 nullo (altezza o C1 pari a 0): F1 non calcolabile"_s;
    case Motivo::F1FuoriScala:
        return u"Frequenza F1 fuori scala"_s;
    case Motivo::ProfonditaNonValida:
        // The three "maggiore di 0" messages match the checks in ingressiNonValidi, which reject
        // 0, negatives and NaN alike.
        return u"Profondità del piano di separazione non valida: deve essere maggiore di 0"_s;
    case Motivo::Vs1NonValida:
        return u"Vs del I strato non valida: deve essere maggiore di 0"_s;
    case Motivo::Vs2NonValida:
        return u"Vs del II strato non valida: deve essere maggiore di 0"_s;
    case Motivo::Vs30FuoriScala:
        return u"Vs,30 fuori scala"_s;
    case Motivo::AmpiezzaFuoriScala:
        return u"Ampiezza del picco fuori scala"_s;
    case Motivo::FtFuoriScala:
        return u"Frequenza Ft fuori scala"_s;
    case Motivo::FrequenzaNulla:
        // FrequenzaNulla is the case of a zero frequency in the percentage difference.
        return u"Frequenza nulla: differenza percentuale non calcolabile"_s;
    case Motivo::DifferenzaFuoriScala:
        return u"Differenza percentuale fuori scala"_s;
    }
    return {};
}
