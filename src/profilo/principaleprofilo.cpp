// SPDX-License-Identifier: GPL-3.0-or-later
#include "principaleprofilo.h"

#include "fileprofilo.h"
#include "numeri.h"
#include "profilo.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <optional>

using namespace Qt::StringLiterals;

namespace profilo {

namespace {

void scrivi(QIODevice &dispositivo, const QString &testo)
{
    dispositivo.write(testo.toUtf8());
}

QString numero(double v)
{
    return numeri::mostra(v, QLocale::c());
}

struct Argomenti
{
    QString profilo;
    QString uscita;
    Norma norma = Norma::NTC2008;
    bool aiuto = false;
};

std::optional<QString> leggiArgomenti(const QStringList &argomenti, Argomenti &a)
{
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        QString nome = argomenti.at(i);
        QString valore;
        bool conValore = false;
        if (nome.startsWith(u"--"_s) && nome.contains(u'=')) {
            valore = nome.section(u'=', 1);
            nome = nome.section(u'=', 0, 0);
            conValore = true;
        }
        if (nome == u"--help"_s || nome == u"-h"_s) {
            a.aiuto = true;
            continue;
        }
        static const QStringList conArgomento{u"--profilo"_s, u"--norma"_s, u"--output"_s, u"-o"_s};
        if (!conArgomento.contains(nome)) {
            if (nome.startsWith(u'-') && nome != u"-"_s)
                return u"Opzione sconosciuta: %1"_s.arg(nome);
            return u"Argomento inatteso: %1"_s.arg(nome);
        }
        if (!conValore) {
            if (i + 1 >= argomenti.size())
                return u"Manca il valore dopo %1"_s.arg(nome);
            valore = argomenti.at(++i);
        }
        if (nome == u"--profilo"_s) {
            a.profilo = valore;
        } else if (nome == u"--norma"_s) {
            const auto n = norma::daChiave(valore);
            if (!n)
                return u"Norma non riconosciuta: %1 (NTC2008 o NTC2018)"_s.arg(valore);
            a.norma = *n;
        } else {
            a.uscita = valore;
        }
    }
    if (a.aiuto)
        return std::nullopt;
    if (a.profilo.isEmpty())
        return u"Manca --profilo con il file del profilo (.csv o testo a strati)"_s;
    if (!a.uscita.isEmpty() && a.uscita != u"-"_s && QFileInfo(a.uscita) == QFileInfo(a.profilo))
        return u"Il file della funzione di trasferimento non può essere quello del profilo"_s;
    return std::nullopt;
}

QByteArray testoFunzione(const FunzioneTrasferimento &ft)
{
    QByteArray testo = "f_Hz,ampiezza\n";
    for (std::size_t i = 0; i < ft.frequenze.size(); ++i)
        testo += (numero(ft.frequenze[i]) + u',' + numero(ft.ampiezze[i]) + u'\n').toUtf8();
    return testo;
}

} // namespace

QString testoAiutoProfilo()
{
    return u"Uso: doppia-risonanza --profilo PROFILO.csv|PROFILO.txt [--norma NTC2008|NTC2018] [--output FUNZIONE.csv]\n"
           "Calcola dal profilo a strati Vs,30, Vs,eq con la profondità H del substrato, la categoria di sottosuolo,\n"
           "la frequenza dei tempi di percorso e i primi tre picchi della funzione di trasferimento.\n"
           "  --profilo FILE   il profilo: CSV (colonne spessore, vs, gamma, smorzamento, litologia;\n"
           "                   il semispazio nell'ultima riga, spessore 0 o vuoto) o il testo dei modelli a strati\n"
           "  --norma NORMA    NTC2008 (predefinita) o NTC2018\n"
           "  --output FILE    scrive la funzione di trasferimento (f_Hz,ampiezza); \"-\" per lo standard output\n"
           "Stato di uscita: 0 eseguito, 1 profilo rifiutato, 2 errore d'uso o di lettura/scrittura.\n"_s;
}

int principaleProfilo(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori)
{
    Argomenti a;
    if (const auto errore = leggiArgomenti(argomenti, a)) {
        scrivi(errori, u"doppia-risonanza: "_s + *errore + u"\nUsare --help per l'elenco delle opzioni.\n"_s);
        return 2;
    }
    if (a.aiuto) {
        scrivi(uscita, testoAiutoProfilo());
        return 0;
    }
    const LetturaProfilo l = leggiFile(a.profilo);
    if (!l.ok()) {
        scrivi(errori, u"doppia-risonanza: "_s + l.errore + u'\n');
        return l.disco ? 2 : 1;
    }
    const Profilo &p = l.profilo;
    const Velocita v = velocita(p, a.norma);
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
    for (int i = 0; i < 3; ++i) {
        const bool c = i < ft.picchi.size();
        testo += u"f%1=%2\n"_s.arg(i).arg(c ? numero(ft.picchi.at(i).frequenza) : QString());
        testo += u"a%1=%2\n"_s.arg(i).arg(c ? numero(ft.picchi.at(i).ampiezza) : QString());
    }
    scrivi(uscita, testo);

    if (a.uscita == u"-"_s) {
        uscita.write(testoFunzione(ft));
    } else if (!a.uscita.isEmpty()) {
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
