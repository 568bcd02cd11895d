// SPDX-License-Identifier: GPL-3.0-or-later
// --profilo: the figures of a layered Vs profile and its transfer function (src/profilo).

#include "modo.h"

#include "norma.h"
#include "principaleprofilo.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

int esegui(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori, QIODevice *ingresso);

} // namespace

const cli::Modo &modoProfilo()
{
    static const cli::Modo modo{
        u"--profilo"_s,
        u"--profilo PROFILO.csv|PROFILO.txt [opzioni]"_s,
        u"calcola da un profilo a strati Vs,30, Vs,eq con la profondità H del substrato, la categoria di "
        u"sottosuolo, la frequenza dei tempi di percorso e i primi tre picchi della funzione di trasferimento"_s,
        {
            {u"--profilo"_s, {}, u"PROFILO.csv|PROFILO.txt"_s,
             u"il profilo: CSV (colonne spessore, vs, gamma, smorzamento, litologia; il semispazio nell'ultima "
             u"riga, spessore 0 o vuoto) o il testo dei modelli a strati"_s,
             {}, u"Manca --profilo con il file del profilo (.csv o testo a strati)"_s, {}},
            {u"--norma"_s, {}, u"NTC2008|NTC2018"_s, u"NTC2008 o NTC2018"_s, u"NTC2008"_s, {},
             [](const QString &valore) -> std::optional<QString> {
                 if (norma::daChiave(valore))
                     return std::nullopt;
                 return u"Norma non riconosciuta: %1 (NTC2008 o NTC2018)"_s.arg(valore);
             }},
            {u"--output"_s, u"-o"_s, u"FUNZIONE.csv"_s,
             u"scrive la funzione di trasferimento (f_Hz,ampiezza; \"-\": standard output)"_s, {}, {}, {}},
        },
        {
            {u"Risultati"_s,
             u"Una riga chiave=valore ciascuno sullo standard output, numeri con il punto; un picco che la "
             u"curva non ha resta vuoto."_s,
             {
                 {u"vs30, vseq, h_substrato"_s, u"Vs,30 e Vs,eq (m/s), profondità H del substrato (m)"_s},
                 {u"categoria"_s, u"la categoria di sottosuolo secondo la norma"_s},
                 {u"f_percorso"_s, u"1/(4 Σ h/Vs) fino al semispazio (Hz)"_s},
                 {u"f0, a0 ... f2, a2"_s, u"frequenza (Hz) e ampiezza dei primi tre picchi della funzione di trasferimento"_s},
             }},
            {u"Stato di uscita"_s, u"0 eseguito, 1 profilo rifiutato, 2 errore d'uso o di lettura/scrittura."_s, {}},
        },
        u"$ printf 'spessore;vs\\n10;150\\n10;300\\n0;900\\n' > profilo.csv\n"
        u"$ doppia-risonanza --profilo profilo.csv\n"
        u"vs30=270\n"
        u"...\n"_s,
        &esegui,
    };
    return modo;
}

namespace {

int esegui(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori, QIODevice *)
{
    const cli::Lettura l = cli::leggi(&modoProfilo(), argomenti);
    if (l.errore)
        return cli::erroreUso(errori, *l.errore);
    if (l.aiuto || l.versione) {
        cli::scrivi(uscita, l.aiuto ? cli::testoAiuto() : cli::testoVersione());
        return 0;
    }
    profilo::RichiestaProfilo r;
    r.profilo = l.valore(u"--profilo"_s);
    r.uscita = l.valore(u"--output"_s);
    if (l.ha(u"--norma"_s))
        r.norma = *norma::daChiave(l.valore(u"--norma"_s));
    if (!r.uscita.isEmpty() && r.uscita != u"-"_s && QFileInfo(r.uscita) == QFileInfo(r.profilo))
        return cli::erroreUso(errori, u"Il file della funzione di trasferimento non può essere quello del profilo"_s);
    return profilo::principaleProfilo(r, uscita, errori);
}

} // namespace
