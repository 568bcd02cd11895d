// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogo.h"

using namespace Qt::StringLiterals;

namespace catalogo {

// Built once on the first call and kept for the program's life, so the returned reference stays
// valid; immagine indexes immaginiLitologie() from 1.
const QList<Litologia> &litologie()
{
    // List order and picture order differ from row 5 on: the picture is always the one whose
    // key names the lithology.
    static const QList<Litologia> righe = {
        {u"argille sature scadenti, torbe"_s, u"100"_s, 1},
        {u"argille sature di buona consistenza"_s, u"200"_s, 2},
        {u"limi sabbiosi, sabbie limose"_s, u"200"_s, 3},
        {u"sabbie addensate e ghiaie"_s, u"300"_s, 4},
        {u"ghiaie e rocce alterate"_s, u"400"_s, 6},
        {u"rocce tenere stratificate"_s, u"500"_s, 5},
        {u"marna"_s, u"900"_s, 8},
        {u"arenaria"_s, u"1000"_s, 7},
        {u"calcare"_s, u"1000"_s, 10},
        {u"granito"_s, u"1500"_s, 9},
    };
    return righe;
}

QStringList nomi()
{
    QStringList elenco;
    // Names come in catalogue order, so a selector's index matches the row of litologie().
    for (const Litologia &riga : litologie())
        elenco << riga.nome;
    return elenco;
}

std::optional<Litologia> cerca(const QString &testo)
{
    for (const Litologia &riga : litologie()) {
        // Linear scan; the first equal name wins.
        if (riga.nome == testo)
            return riga;
    }
    return std::nullopt;
}

QStringList immaginiLitologie()
{
    QStringList percorsi;
    // This order fixes each picture's position: key i here is picture i + 1, so immagine 6 is the
    // breccia picture.
    for (const char *chiave : {"torba", "argilla", "limo", "sabbia", "stratificata", "breccia", "arenaria", "marna",
                               "granito", "calcare"})
        percorsi << u":/litologie/"_s + QLatin1StringView(chiave) + u".svg"_s;
    return percorsi;
}

} // namespace catalogo

namespace tipologie {

const QString acciaio = u"acciaio"_s;
const QString calcestruzzo = u"calcestruzzo armato"_s;
const QString altraTipologia = u"altra tipologia"_s;
const QString prefissoMateriale = u"materiale con C1="_s;

QStringList nomi()
{
    // Reinforced concrete first, in the selector's order.
    return {calcestruzzo, acciaio, altraTipologia};
}

std::optional<float> c1(const QString &tipologia)
{
    // Exact comparison: a prefissoMateriale text or any other name gives nothing.
    if (tipologia == acciaio)
        return 0.085f;
    if (tipologia == calcestruzzo)
        return 0.075f;
    if (tipologia == altraTipologia)
        return c1AltraTipologia;
    return std::nullopt;
}

} // namespace tipologie
