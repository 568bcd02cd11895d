#include "progetto.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct Campo
{
    QString chiave;
    QString DatiProgetto::*membro;
};

const std::array<Campo, 7> &campi()
{
    static const std::array<Campo, 7> elenco = {{
        {u"committente"_s, &DatiProgetto::committente},
        {u"localita"_s, &DatiProgetto::localita},
        {u"comune"_s, &DatiProgetto::comune},
        {u"coordinate"_s, &DatiProgetto::coordinate},
        {u"tecnico"_s, &DatiProgetto::tecnico},
        {u"qualifica_tecnico"_s, &DatiProgetto::qualificaTecnico},
        {u"note"_s, &DatiProgetto::note},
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
            elenco.append({c.chiave, filedati::scriviTesto(valore)});
    }
    return elenco;
}

DatiProgetto daVoci(const QList<filedati::Voce> &voci)
{
    DatiProgetto dati;
    for (const filedati::Voce &voce : voci) {
        for (const Campo &c : campi()) {
            if (voce.chiave == c.chiave)
                dati.*c.membro = filedati::leggiTesto(voce.valore);
        }
    }
    return dati;
}

} // namespace progetto
