// SPDX-License-Identifier: GPL-3.0-or-later
#include "progetto.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct Campo
{
    filedati::Chiave<QString> chiave;
    QString DatiProgetto::*membro;
};

const std::array<Campo, 7> &campi()
{
    static const std::array<Campo, 7> elenco = {{
        {filedati::chiave::committente, &DatiProgetto::committente},
        {filedati::chiave::localita, &DatiProgetto::localita},
        {filedati::chiave::comune, &DatiProgetto::comune},
        {filedati::chiave::coordinate, &DatiProgetto::coordinate},
        {filedati::chiave::tecnico, &DatiProgetto::tecnico},
        {filedati::chiave::qualificaTecnico, &DatiProgetto::qualificaTecnico},
        {filedati::chiave::note, &DatiProgetto::note},
    }};
    return elenco;
}

} // namespace

bool DatiProgetto::vuoto() const
{
    for (const Campo &c : campi()) {
        if (!(this->*c.membro).trimmed().isEmpty())
            return false;
    }
    return true;
}

namespace progetto {

QList<filedati::Voce> voci(const DatiProgetto &dati)
{
    QList<filedati::Voce> elenco;
    for (const Campo &c : campi()) {
        // A blank value is no value: a file without project data stays as it was.
        const QString &valore = dati.*c.membro;
        if (!valore.trimmed().isEmpty())
            elenco.append(filedati::voce(c.chiave, valore));
    }
    return elenco;
}

DatiProgetto daVoci(const QList<filedati::Voce> &voci)
{
    DatiProgetto dati;
    for (const filedati::Voce &voce : voci) {
        for (const Campo &c : campi()) {
            if (auto valore = filedati::valore(c.chiave, voce))
                dati.*c.membro = *valore;
        }
    }
    return dati;
}

} // namespace progetto
