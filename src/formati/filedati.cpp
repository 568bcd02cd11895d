#include "filedati.h"

#include "catalogo.h"
#include "cp1252.h"
#include "filesicuro.h"
#include "numeri.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace filedati {

namespace {

QString nome(const QString &percorso)
{
    return QDir::toNativeSeparators(percorso);
}

} // namespace

QByteArray componi(const QStringList &testi)
{
    QByteArray contenuto;
    for (const QString &testo : testi)
        contenuto += cp1252::codifica(testo) + "\r\n";
    return contenuto;
}

QStringList righe(const QByteArray &contenuto)
{
    const QString testo = cp1252::decodifica(contenuto);
    QStringList elenco;
    qsizetype inizio = 0;
    qsizetype i = 0;
    while (i < testo.size()) {
        const QChar c = testo.at(i);
        if (c == u'\r' || c == u'\n') {
            elenco << testo.mid(inizio, i - inizio);
            i += (c == u'\r' && i + 1 < testo.size() && testo.at(i + 1) == u'\n') ? 2 : 1;
            inizio = i;
        } else {
            ++i;
        }
    }
    if (inizio < testo.size())
        elenco << testo.mid(inizio);
    return elenco;
}

void allineaSeparatori(QStringList &righe, bool localeScrivePunto)
{
    const QChar da = localeScrivePunto ? u',' : u'.';
    const QChar a = localeScrivePunto ? u'.' : u',';
    for (const int riga : {0, 1, 2, 5, 6}) {
        if (riga < righe.size())
            righe[riga].replace(da, a);
    }
}

std::optional<float> c1DaStruttura(const QString &testo)
{
    if (const auto c1 = tipologie::c1(testo))
        return c1;
    if (testo.startsWith(tipologie::prefissoMateriale))
        return numeri::leggi(testo.mid(tipologie::prefissoMateriale.size()));
    return std::nullopt;
}

Lettura leggi(const QString &percorso, bool localeScrivePunto)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, u"Impossibile aprire il file «%1»: %2."_s.arg(nome(percorso), file.errorString())};
    const QByteArray contenuto = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, u"Impossibile leggere il file «%1»: %2."_s.arg(nome(percorso), file.errorString())};

    QStringList elenco = righe(contenuto);
    if (elenco.size() < numeroRighe) {
        return {{}, u"Il file «%1» non è un file di dati valido: contiene %2 righe, ne servono %3."_s
                        .arg(nome(percorso))
                        .arg(elenco.size())
                        .arg(numeroRighe)};
    }
    allineaSeparatori(elenco, localeScrivePunto);
    if (!numeri::leggi(elenco.at(0))) {
        return {{}, u"Il file «%1» non è un file di dati valido: la prima riga («%2») non è un'altezza."_s
                        .arg(nome(percorso), elenco.at(0))};
    }
    return {elenco, QString()};
}

std::optional<QString> salva(const QString &percorso, const QStringList &testi)
{
    if (const auto motivo = scriviFileSicuro(percorso, componi(testi)))
        return u"Impossibile salvare il file «%1»: %2."_s.arg(nome(percorso), *motivo);
    return std::nullopt;
}

} // namespace filedati
