// SPDX-License-Identifier: GPL-3.0-or-later
// --hv: the H/V curve of raw ambient-noise recordings (src/elaborazione_cli) from the command line.

#include "modo.h"

#include "hv.h"

using namespace Qt::StringLiterals;

namespace {

int esegui(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori, QIODevice *);

// The value check of one option of the table: --hv's own, run on a scratch request.
std::function<std::optional<QString>(const QString &)> controllo(const QString &opzione)
{
    return [opzione](const QString &valore) {
        hv::RichiestaHV prova;
        return hv::imposta(prova, opzione, valore);
    };
}

} // namespace

const cli::Modo &modoHV()
{
    static const cli::Modo modo{
        u"--hv"_s,
        u"--hv REGISTRAZIONE [...] --output FILE|CARTELLA [opzioni]"_s,
        u"calcola la curva H/V di registrazioni di rumore ambientale a tre componenti e la scrive nel formato "
        u".hv di Geopsy o in CSV"_s,
        {
            {u"--hv"_s, {}, u"REGISTRAZIONE"_s,
             u"la registrazione: un file con le tre componenti (miniSEED, SAC, SESAME ASCII o testo), o tre file "
             u"separati da virgole; ne possono seguire altre"_s,
             {}, u"Manca --hv con la registrazione da elaborare"_s, controllo(u"--hv"_s), true},
            {u"--output"_s, {}, u"FILE|CARTELLA"_s,
             u"dove scrivere la curva; con più registrazioni una cartella, una curva per registrazione"_s, {},
             u"Manca --output con il file o la cartella delle curve"_s, {}},
            {u"--formato"_s, {}, u"hv|csv"_s, u"il formato della curva"_s, u"hv, o csv per un file .csv"_s, {}, controllo(u"--formato"_s)},
            {u"--campionamento"_s, {}, u"HZ"_s, u"campioni al secondo di una registrazione in testo semplice"_s, {}, {}, controllo(u"--campionamento"_s)},
            {u"--finestra"_s, {}, u"S"_s, u"lunghezza delle finestre in secondi"_s, u"60"_s, {}, controllo(u"--finestra"_s)},
            {u"--sovrapposizione"_s, {}, u"P"_s, u"sovrapposizione delle finestre in percento"_s, u"0"_s, {}, controllo(u"--sovrapposizione"_s)},
            {u"--tukey"_s, {}, u"A"_s, u"frazione α della finestra di Tukey"_s, u"0.1"_s, {}, controllo(u"--tukey"_s)},
            {u"--ko"_s, {}, u"B"_s, u"coefficiente b del lisciamento di Konno-Ohmachi"_s, u"40"_s, {}, controllo(u"--ko"_s)},
            {u"--fmin"_s, {}, u"HZ"_s, u"frequenza minima della curva"_s, u"0.3"_s, {}, controllo(u"--fmin"_s)},
            {u"--fmax"_s, {}, u"HZ"_s, u"frequenza massima della curva"_s, u"40"_s, {}, controllo(u"--fmax"_s)},
            {u"--punti"_s, {}, u"N"_s, u"punti della curva, in scala logaritmica"_s, u"2048"_s, {}, controllo(u"--punti"_s)},
            {u"--orizzontale"_s, {}, u"quadratica|geometrica|AZIMUT_GRADI"_s,
             u"come si combinano le due componenti orizzontali"_s, u"quadratica"_s, {}, controllo(u"--orizzontale"_s)},
            {u"--antitrigger"_s, {}, u"STA,LTA,MIN,MAX"_s, u"scarta le finestre con STA/LTA fuori da [MIN, MAX]"_s, {}, {}, controllo(u"--antitrigger"_s)},
            {u"--rifiuto-frequenza"_s, {}, u"N"_s, u"scarta le finestre con f0 oltre N deviazioni dalla media"_s, {}, {}, controllo(u"--rifiuto-frequenza"_s)},
            {u"--picco"_s, {}, u"FMIN,FMAX"_s, u"dove cercare f0, in Hz"_s, u"0.5,20"_s, {}, controllo(u"--picco"_s)},
        },
        {
            {u"Uscita"_s,
             u"Per ogni registrazione una riga, campi separati da tabulazioni: la registrazione, le finestre tenute "
             u"su quelle totali, f0 e A0 della curva media, f0 delle finestre ± σf, i criteri SESAME di affidabilità "
             u"(su 3) e di chiarezza (su 6) soddisfatti. Una registrazione illeggibile o troppo breve è segnalata "
             u"sullo standard error e le altre proseguono."_s,
             {}},
            {u"Stato di uscita"_s, {},
             {
                 {u"0"_s, u"tutte le registrazioni elaborate"_s},
                 {u"1"_s, u"qualche registrazione rifiutata"_s},
                 {u"2"_s, u"errore nelle opzioni o nella scrittura"_s},
             }},
        },
        u"$ doppia-risonanza --hv sito.saf --output sito.hv --finestra 40 --antitrigger 1,30,0.2,2.5"_s,
        &esegui,
    };
    return modo;
}

namespace {

int esegui(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori, QIODevice *)
{
    const cli::Lettura l = cli::leggi(&modoHV(), argomenti);
    if (l.errore)
        return cli::erroreUso(errori, *l.errore);
    if (l.aiuto || l.versione) {
        cli::scrivi(uscita, l.aiuto ? cli::testoAiuto() : cli::testoVersione());
        return 0;
    }
    hv::RichiestaHV r;
    for (const cli::Opzione &o : modoHV().opzioni) {
        if (!l.ha(o.nome))
            continue;
        const QStringList valori = o.piuValori ? l.valoriDi(o.nome) : QStringList{l.valore(o.nome)};
        for (const QString &valore : valori) {
            if (const auto errore = hv::imposta(r, o.nome, valore))
                return cli::erroreUso(errori, *errore);
        }
    }
    if (const auto errore = hv::controlla(r))
        return cli::erroreUso(errori, *errore);
    return hv::principaleHV(r, uscita, errori);
}

} // namespace
