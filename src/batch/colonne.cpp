// SPDX-License-Identifier: GPL-3.0-or-later
#include "colonne.h"

#include "verificamultipla.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace batch {

// The table is built on the first call and kept, so the returned reference stays valid for the
// whole run.
const std::array<NomeColonna, 11> &nomiColonne()
{
    // Every alias is lower case because trovaColonne lowers each header name before looking it up.
    static const std::array<NomeColonna, 11> nomi{{
        {&Colonne::altezza, {u"altezza"_s, u"height"_s}},
        {&Colonne::struttura, {u"struttura"_s, u"tipologia"_s, u"structure"_s, u"frame"_s}},
        {&Colonne::c1, {u"c1"_s}},
        {&Colonne::profondita, {u"profondita"_s, u"profondità"_s, u"depth"_s}},
        {&Colonne::vs1, {u"vs1"_s}},
        {&Colonne::vs2, {u"vs2"_s}},
        {&Colonne::f0, {u"f0"_s}},
        {&Colonne::sigmaF0, {u"sigma_f0"_s, u"f0_sigma"_s}},
        {&Colonne::f1Misurata, {u"f1_misurata"_s, u"f1_measured"_s}},
        {&Colonne::x, {u"x"_s, u"lon"_s, u"longitudine"_s, u"longitude"_s, u"est"_s, u"easting"_s}},
        {&Colonne::y, {u"y"_s, u"lat"_s, u"latitudine"_s, u"latitude"_s, u"nord"_s, u"northing"_s}},
    }};
    return nomi;
}

Colonne trovaColonne(const QStringList &intestazione)
{
    Colonne colonne;
    // Each header position is checked against every column's aliases. A name no alias matches is
    // skipped. An empty header leaves every column at -1.
    for (qsizetype i = 0; i < intestazione.size(); ++i) {
        const QString nome = intestazione.at(i).trimmed().toLower();
        for (const NomeColonna &n : nomiColonne()) {
            // The `< 0` test makes the first match win: for the header "Height;altezza", altezza
            // gets 0 and position 1 is ignored.
            if (n.nomi.contains(nome) && colonne.*n.membro < 0)
                colonne.*n.membro = static_cast<int>(i);
        }
    }
    return colonne;
}

QStringList colonneMancanti(const Colonne &colonne)
{
    QStringList mancanti;
    if (colonne.altezza < 0)
        mancanti << u"altezza"_s;
    // Either struttura or c1 is enough, so one entry is reported only when both are absent.
    if (colonne.struttura < 0 && colonne.c1 < 0)
        mancanti << u"struttura (o c1)"_s;
    // The measured frequencies and the coordinates are optional and never reported as missing.
    for (const auto &[colonna, nome] : {std::pair{colonne.profondita, u"profondita"_s},
                                        std::pair{colonne.vs1, u"vs1"_s}, std::pair{colonne.vs2, u"vs2"_s}}) {
        if (colonna < 0)
            mancanti << nome;
    }
    return mancanti;
}

QStringList colonneRisultato(Norma norma)
{
    // The order follows what verificaRiga appends: T1, F1, Ft, the equivalent speed, the depth
    // under NTC2018 only, the category, A and the difference.
    if (norma == Norma::NTC2018)
        return {u"T1_s"_s, u"F1_Hz"_s, u"Ft_Hz"_s, u"Vseq"_s, u"H_substrato"_s, u"categoria"_s,
                u"A_dB"_s, u"diff_perc"_s, u"esito"_s, u"errore"_s};
    return {u"T1_s"_s, u"F1_Hz"_s, u"Ft_Hz"_s, u"Vs30"_s, u"categoria"_s, u"A_dB"_s, u"diff_perc"_s,
            u"esito"_s, u"errore"_s};
}

} // namespace batch
