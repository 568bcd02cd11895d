// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ingressi.h"

#include <QString>

using namespace Qt::StringLiterals;

// The start-up inputs of the main window, as plain members a test can change.
struct IngressiProva : Ingressi
{
    QString altezza = u"8"_s;
    QString struttura = u"altra tipologia"_s;
    QString prof = u"10"_s;
    QString litoSup = u"argille sature scadenti, torbe"_s;
    QString litoBedrock = u"sabbie addensate e ghiaie"_s;
    QString vs = u"100"_s;
    QString vs1 = u"300"_s;
    float c1 = 0.05f;
    float altezzaH = 8.0f;
    Norma normaScelta = Norma::NTC2008;
    MisureSperimentali misureScelte;

    QString testoAltezza() const override { return altezza; }
    QString testoStruttura() const override { return struttura; }
    QString testoProf() const override { return prof; }
    QString testoLitoSup() const override { return litoSup; }
    QString testoLitoBedrock() const override { return litoBedrock; }
    QString testoVs() const override { return vs; }
    QString testoVs1() const override { return vs1; }
    float C1() const override { return c1; }
    float AltezzaH() const override { return altezzaH; }
    Norma norma() const override { return normaScelta; }
    MisureSperimentali misure() const override { return misureScelte; }
};
