// SPDX-License-Identifier: GPL-3.0-or-later
// --batch: the verification of a table of buildings (src/batch) from the command line.

#include "modo.h"

#include "norma.h"
#include "preferenze.h"
#include "verificamultipla.h"

#include <QFile>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int limiteAvvisi = 100; // skipped lines listed one by one; the rest only counted

std::optional<char> separatoreDa(const QString &t)
{
    const QString v = t.toLower();
    if (v == u";"_s || v == u"puntoevirgola"_s || v == u"punto-e-virgola"_s)
        return ';';
    if (v == u","_s || v == u"virgola"_s)
        return ',';
    if (v == u"tab"_s || v == u"\\t"_s || v == u"\t"_s || v == u"tabulazione"_s)
        return '\t';
    return std::nullopt;
}

std::optional<char> decimaleDa(const QString &t)
{
    const QString v = t.toLower();
    if (v == u","_s || v == u"virgola"_s)
        return ',';
    if (v == u"."_s || v == u"punto"_s)
        return '.';
    return std::nullopt;
}

std::optional<batch::Codifica> codificaDa(const QString &t)
{
    QString v = t.toLower();
    v.remove(u'-');
    if (v == u"utf8"_s)
        return batch::Codifica::Utf8;
    if (v == u"windows1252"_s || v == u"cp1252"_s)
        return batch::Codifica::Windows1252;
    return std::nullopt;
}

std::optional<bool> fineRigaDa(const QString &t)
{
    QString v = t.toLower();
    v.remove(u' ');
    if (v == u"crlf"_s)
        return true;
    if (v == u"lf"_s)
        return false;
    return std::nullopt;
}

std::optional<int> epsgDa(const QString &t)
{
    QString codice = t.trimmed();
    if (codice.startsWith(u"epsg:"_s, Qt::CaseInsensitive))
        codice = codice.mid(5);
    bool ok = false;
    const int n = codice.toInt(&ok);
    if (!ok || n <= 0)
        return std::nullopt;
    return n;
}

// A check of the table: the value read by `leggi`, else `errore` with the value in it.
template<typename Leggi>
std::function<std::optional<QString>(const QString &)> controllo(Leggi leggi, QString errore)
{
    return [leggi, errore](const QString &valore) -> std::optional<QString> {
        if (leggi(valore))
            return std::nullopt;
        return errore.arg(valore);
    };
}

bool terminale(QIODevice &dispositivo)
{
    auto *file = qobject_cast<QFile *>(&dispositivo);
    return file && file->handle() >= 0 && ::isatty(file->handle());
}

int esegui(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori, QIODevice *ingresso);

} // namespace

const cli::Modo &modoBatch()
{
    static const cli::Modo modo{
        u"--batch"_s,
        u"--batch INGRESSO --output USCITA [opzioni]"_s,
        u"verifica la doppia risonanza fabbricato/terreno per ogni riga di un file CSV e scrive le stesse "
        u"righe con i risultati in fondo"_s,
        {
            {u"--batch"_s, {}, u"FILE"_s, u"il file CSV da verificare (\"-\": standard input)"_s, {},
             u"Manca --batch con il file da verificare"_s, {}},
            {u"--output"_s, u"-o"_s, u"FILE"_s,
             u"il file CSV dei risultati (\"-\": standard output); viene sostituito solo a verifica completata"_s,
             {}, u"Manca --output con il file dei risultati (\"-\" per lo standard output)"_s, {}},
            {u"--geojson"_s, {}, u"FILE"_s, u"scrive anche i punti in GeoJSON (servono le colonne x e y)"_s, {}, {}, {}},
            {u"--epsg"_s, {}, u"CODICE"_s, u"sistema di riferimento delle coordinate del GeoJSON"_s,
             u"longitudine/latitudine WGS 84"_s, {}, controllo(epsgDa, u"Codice EPSG non valido: %1"_s)},
            {u"--norma"_s, {}, u"NORMA"_s, u"NTC2008 o NTC2018"_s, u"quella scelta nel programma"_s, {},
             controllo(norma::daChiave, u"Norma non riconosciuta: %1 (NTC2008 o NTC2018)"_s)},
            {u"--separatore"_s, {}, u"SEP"_s, u"impone il separatore dei campi: ; , oppure tab"_s, {}, {},
             controllo(separatoreDa, u"Separatore non riconosciuto: %1 (; , o tab)"_s)},
            {u"--decimale"_s, {}, u"SEP"_s, u"impone il separatore decimale: virgola o punto"_s, {}, {},
             controllo(decimaleDa, u"Separatore decimale non riconosciuto: %1 (virgola o punto)"_s)},
            {u"--codifica"_s, {}, u"COD"_s, u"impone la codifica: utf-8 o windows-1252"_s, {}, {},
             controllo(codificaDa, u"Codifica non riconosciuta: %1 (utf-8 o windows-1252)"_s)},
            {u"--fine-riga"_s, {}, u"FR"_s, u"impone il fine riga dei risultati: crlf o lf"_s, {}, {},
             controllo(fineRigaDa, u"Fine riga non riconosciuto: %1 (crlf o lf)"_s)},
        },
        {
            {u"Colonne lette"_s,
             u"Le colonne sono trovate per nome, maiuscole o minuscole indifferenti (valgono anche i nomi "
             u"inglesi: height, structure, depth, lon, lat...); le altre passano invariate, al loro posto."_s,
             {
                 {u"altezza"_s, u"altezza del fabbricato (m)"_s},
                 {u"struttura"_s, u"acciaio, calcestruzzo armato o altra tipologia"_s},
                 {u"c1"_s, u"il coefficiente C1, al posto della struttura (vince se ci sono entrambe)"_s},
                 {u"profondita"_s, u"profondità del piano di separazione (m)"_s},
                 {u"vs1, vs2"_s, u"Vs del I e del II strato (m/s)"_s},
                 {u"id"_s, u"facoltativa, passa invariata"_s},
                 {u"f0, sigma_f0"_s, u"facoltative: frequenza misurata del terreno e sua deviazione (Hz)"_s},
                 {u"f1_misurata"_s, u"facoltativa: frequenza misurata del fabbricato (Hz)"_s},
                 {u"x, y"_s, u"facoltative: coordinate del punto, per il GeoJSON"_s},
             }},
            {u"Colonne aggiunte"_s,
             u"T1_s, F1_Hz, Ft_Hz (o la f0 misurata), Vs30 (NTC 2008) o Vseq e H_substrato (NTC 2018), "
             u"categoria, A_dB, diff_perc, esito (SI, NO, incerto, n.d.), errore. Una riga che non si può "
             u"calcolare ha esito n.d. e in errore il motivo, con la colonna e il valore."_s,
             {}},
            {u"Dialetto"_s,
             u"Il dialetto del file (separatore, decimale, codifica, fine riga) è rilevato da solo e i "
             u"risultati lo ripetono, così il foglio di calcolo che ha scritto il file lo riapre. I numeri "
             u"sono decimali semplici, senza separatore delle migliaia. Una riga malformata è segnalata con "
             u"il suo numero sullo standard error e scartata; le righe vuote sono ignorate."_s,
             {}},
        },
        u"$ printf 'id;altezza;struttura;profondita;vs1;vs2\\n1;8;altra tipologia;10;100;300\\n' > edifici.csv\n"
        u"$ doppia-risonanza --batch edifici.csv --output -\n"
        u"id;altezza;struttura;profondita;vs1;vs2;T1_s;F1_Hz;Ft_Hz;Vs30;categoria;A_dB;diff_perc;esito;errore\n"
        u"1;8;altra tipologia;10;100;300;0,2378414;4,204482;2,5;180;C;4,771213;68;NO;\n"_s,
        &esegui,
    };
    return modo;
}

namespace {

int esegui(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori, QIODevice *ingresso)
{
    const cli::Lettura l = cli::leggi(&modoBatch(), argomenti);
    if (l.errore)
        return cli::erroreUso(errori, *l.errore);
    if (l.aiuto || l.versione) {
        cli::scrivi(uscita, l.aiuto ? cli::testoAiuto() : cli::testoVersione());
        return 0;
    }

    batch::Percorsi percorsi{l.valore(u"--batch"_s), l.valore(u"--output"_s), l.valore(u"--geojson"_s)};
    batch::Opzioni opzioni;
    opzioni.norma = l.ha(u"--norma"_s) ? *norma::daChiave(l.valore(u"--norma"_s)) : preferenze::norma();
    if (l.ha(u"--epsg"_s))
        opzioni.epsg = epsgDa(l.valore(u"--epsg"_s));
    if (l.ha(u"--separatore"_s))
        opzioni.dialetto.separatore = separatoreDa(l.valore(u"--separatore"_s));
    if (l.ha(u"--decimale"_s))
        opzioni.dialetto.decimale = decimaleDa(l.valore(u"--decimale"_s));
    if (l.ha(u"--codifica"_s))
        opzioni.dialetto.codifica = codificaDa(l.valore(u"--codifica"_s));
    if (l.ha(u"--fine-riga"_s))
        opzioni.dialetto.crlf = fineRigaDa(l.valore(u"--fine-riga"_s));
    if (percorsi.uscita != u"-"_s && percorsi.uscita == percorsi.ingresso)
        return cli::erroreUso(errori, u"Il file dei risultati non può essere quello da verificare"_s);
    if (opzioni.dialetto.separatore && opzioni.dialetto.separatore == opzioni.dialetto.decimale)
        return cli::erroreUso(errori, u"Il separatore dei campi e quello decimale devono essere diversi"_s);

    batch::Notifiche notifiche;
    qint64 avvisi = 0;
    notifiche.scartata = [&](qint64 riga, const QString &motivo) {
        if (++avvisi <= limiteAvvisi)
            cli::scrivi(errori, u"riga %1 scartata: %2\n"_s.arg(riga).arg(motivo));
        else if (avvisi == limiteAvvisi + 1)
            cli::scrivi(errori, u"altre righe scartate: solo contate nel riepilogo\n"_s);
    };
    const bool progresso = terminale(errori);
    if (progresso) {
        notifiche.avanzamento = [&errori](const batch::Avanzamento &p) {
            const double alSecondo = p.secondi > 0.0 ? static_cast<double>(p.righe) / p.secondi : 0.0;
            QString riga = u"\r"_s;
            if (p.byteTotali > 0)
                riga += u"%1 %  "_s.arg(100 * p.byteLetti / p.byteTotali, 3);
            riga += u"%1 righe  %2 righe/s   "_s.arg(p.righe).arg(static_cast<qint64>(alSecondo));
            cli::scrivi(errori, riga);
        };
    }

    const batch::Riepilogo r = batch::verificaFile(percorsi, opzioni, notifiche, ingresso, &uscita);
    if (progresso)
        cli::scrivi(errori, u"\n"_s);
    if (!r.errore.isEmpty()) {
        cli::scrivi(errori, u"doppia-risonanza: "_s + r.errore + u"\n"_s);
        return 2;
    }
    cli::scrivi(errori, u"Dialetto: "_s + r.dialetto.descrizione() + u"; norma: "_s + norma::nome(opzioni.norma)
                            + u"\n"_s + r.testo() + u"\n"_s);
    return r.stato();
}

} // namespace
