// SPDX-License-Identifier: GPL-3.0-or-later
#include "principaleprofilo.h"

#include "fileprofilo.h"
#include "numeri.h"
#include "profilo.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <optional>

using namespace Qt::StringLiterals;

namespace profilo {

namespace {

// Encodes the text as UTF-8 before it reaches the device, so the key lines and the error messages
// share one encoding.
void scrivi(QIODevice &dispositivo, const QString &testo)
{
    dispositivo.write(testo.toUtf8());
}

QString numero(double v)
{
    // Numbers are formatted with the C locale, so they always carry a point as the decimal
    // separator, whatever the user's locale.
    return numeri::mostra(v, QLocale::c());
}

QByteArray testoFunzione(const FunzioneTrasferimento &ft)
{
    // A header row, then one "frequency,amplitude" line per grid point. The loop indexes ampiezze
    // by the count of frequenze, which relies on both vectors having the same length, as
    // funzioneTrasferimento fills them. An empty curve gives the header alone.
    QByteArray testo = "f_Hz,ampiezza\n";
    for (std::size_t i = 0; i < ft.frequenze.size(); ++i)
        testo += (numero(ft.frequenze[i]) + u',' + numero(ft.ampiezze[i]) + u'\n').toUtf8();
    return testo;
}

} // namespace

int principaleProfilo(const RichiestaProfilo &a, QIODevice &uscita, QIODevice &errori)
{
    const LetturaProfilo l = leggiFile(a.profilo);
    if (!l.ok()) {
        scrivi(errori, u"doppia-risonanza: "_s + l.errore + u'\n');
        // A profile that could not be read from disk gives status 2. One that was read but refused
        // gives status 1.
        return l.disco ? 2 : 1;
    }
    const Profilo &p = l.profilo;
    const Velocita v = velocita(p, a.norma);
    // A profile that reads fine can still be refused by the category check under the chosen rule
    // set; that also gives status 1.
    if (!v.categoria.ok()) {
        scrivi(errori, u"doppia-risonanza: "_s + v.categoria.errore + u'\n');
        return 1;
    }
    const FunzioneTrasferimento ft = funzioneTrasferimento(p);
    QString testo;
    testo += u"vs30="_s + numero(v.vs30) + u'\n';
    testo += u"vseq="_s + numero(v.vsEq) + u'\n';
    testo += u"h_substrato="_s + numero(v.profonditaH) + u'\n';
    testo += u"categoria="_s + v.categoria.chiave + u'\n';
    testo += u"f_percorso="_s + numero(frequenzaPercorso(p)) + u'\n';
    // Three f/a pairs are always printed, so the set of keys never changes. For example, with one
    // peak found, f1, a1, f2 and a2 are printed with empty values, as "f1=".
    for (int i = 0; i < 3; ++i) {
        const bool c = i < ft.picchi.size();
        testo += u"f%1=%2\n"_s.arg(i).arg(c ? numero(ft.picchi.at(i).frequenza) : QString());
        testo += u"a%1=%2\n"_s.arg(i).arg(c ? numero(ft.picchi.at(i).ampiezza) : QString());
    }
    // The summary is written before the curve, so with "-" the CSV rows follow the key lines on
    // the same stream.
    scrivi(uscita, testo);

    if (a.uscita == u"-"_s) {
        uscita.write(testoFunzione(ft));
    } else if (!a.uscita.isEmpty()) {
        // QSaveFile replaces the target only on commit, so an open, a short write or a commit that
        // fails leaves any existing file as it was. The three steps are tested in one condition,
        // and any failure gives status 2.
        QSaveFile file(a.uscita);
        const QByteArray contenuto = testoFunzione(ft);
        if (!file.open(QIODevice::WriteOnly) || file.write(contenuto) != contenuto.size() || !file.commit()) {
            scrivi(errori, u"doppia-risonanza: Impossibile scrivere il file %1: %2.\n"_s.arg(a.uscita, file.errorString()));
            return 2;
        }
    }
    return 0;
}

} // namespace profilo
