/*
 * Parses the command line into paths and options, then runs the batch verification and reports on
 * the error stream. leggiArgomenti fills an Argomenti, starting from the norm saved in the
 * preferences, and converts each option's value with the small ...Da helpers. It returns the first
 * problem as an Italian message. principale then prints the help or the version, or it wires the
 * skip and progress callbacks into Notifiche and hands the work to verificaFile, returning the
 * summary's exit status. richiesto is a separate scan of the raw argv strings.
 */
#include "rigacomando.h"

#include "norma.h"
#include "preferenze.h"
#include "verificamultipla.h"

#include <QFile>
#include <QLocale>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace batch {

namespace {

constexpr int limiteAvvisi = 100; // skipped lines listed one by one; the rest only counted

// The has-flags record that the option appeared at all, so "--batch=" with an empty value still
// counts as given and is not reported as missing.
struct Argomenti
{
    Percorsi percorsi;
    bool haIngresso = false;
    bool haUscita = false;
    Opzioni opzioni;
    bool aiuto = false;
    bool versione = false;
};

// The text goes out as UTF-8, and the result of write is not looked at.
void scrivi(QIODevice &dispositivo, const QString &testo)
{
    dispositivo.write(testo.toUtf8());
}

// Case-insensitive: "TAB", the two characters backslash-t and a real tab character all give a tab.
// Anything else gives nullopt, which the caller turns into an error message.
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

// Only a comma or a point; leggiArgomenti later rejects a forced decimal mark equal to a forced
// field separator.
std::optional<char> decimaleDa(const QString &t)
{
    const QString v = t.toLower();
    if (v == u","_s || v == u"virgola"_s)
        return ',';
    if (v == u"."_s || v == u"punto"_s)
        return '.';
    return std::nullopt;
}

// Hyphens are removed before comparing, so "UTF-8", "utf8" and "Windows-1252" all match.
std::optional<Codifica> codificaDa(const QString &t)
{
    QString v = t.toLower();
    v.remove(u'-');
    if (v == u"utf8"_s)
        return Codifica::Utf8;
    if (v == u"windows1252"_s || v == u"cp1252"_s)
        return Codifica::Windows1252;
    return std::nullopt;
}

// Spaces are removed first, so "CR LF" also matches; true means CRLF and false means LF.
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

// The arguments after the program's name; the error in Italian, or nothing.
std::optional<QString> leggiArgomenti(const QStringList &argomenti, Argomenti &a)
{
    // The saved norm is only the default: a --norma anywhere on the line overrides it, and a later
    // occurrence of any option overrides an earlier one.
    a.opzioni.norma = preferenze::norma();
    // Index 0 is the program's name.
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        QString nome = argomenti.at(i);
        QString valore;
        bool conValore = false;
        // Only long options take "--name=value". section(u'=', 1) keeps everything after the first
        // '=', so "--output=a=b" gives the path "a=b". A form like "-o=x" falls through as an
        // unknown option.
        if (nome.startsWith(u"--"_s) && nome.contains(u'=')) {
            valore = nome.section(u'=', 1);
            nome = nome.section(u'=', 0, 0);
            conValore = true;
        }
        // A value after "=" is ignored here: "--help=x" still asks for help.
        if (nome == u"--help"_s || nome == u"-h"_s) {
            a.aiuto = true;
            continue;
        }
        if (nome == u"--version"_s) {
            a.versione = true;
            continue;
        }
        static const QStringList conArgomento{u"--batch"_s, u"--output"_s, u"-o"_s, u"--geojson"_s, u"--norma"_s,
                                              u"--epsg"_s, u"--separatore"_s, u"--decimale"_s, u"--codifica"_s,
                                              u"--fine-riga"_s};
        // A lone "-" or any word not starting with '-' is an unexpected argument, so every path
        // must come after its option.
        if (!conArgomento.contains(nome)) {
            if (nome.startsWith(u'-') && nome != u"-"_s)
                return u"Opzione sconosciuta: %1"_s.arg(nome);
            return u"Argomento inatteso: %1"_s.arg(nome);
        }
        // Without "=", the next argument is taken as the value even when it starts with '-'; for
        // example "--output -" selects standard output.
        if (!conValore) {
            if (i + 1 >= argomenti.size())
                return u"Manca il valore dopo %1"_s.arg(nome);
            valore = argomenti.at(++i);
        }
        if (nome == u"--batch"_s) {
            a.percorsi.ingresso = valore;
            a.haIngresso = true;
        } else if (nome == u"--output"_s || nome == u"-o"_s) {
            a.percorsi.uscita = valore;
            a.haUscita = true;
        } else if (nome == u"--geojson"_s) {
            a.percorsi.geojson = valore;
        } else if (nome == u"--norma"_s) {
            const auto n = norma::daChiave(valore);
            if (!n)
                return u"Norma non riconosciuta: %1 (NTC2008 o NTC2018)"_s.arg(valore);
            a.opzioni.norma = *n;
        } else if (nome == u"--epsg"_s) {
            // " EPSG:3003" and "3003" both give 3003, while zero, negative numbers and other text
            // are rejected.
            QString codice = valore.trimmed();
            if (codice.startsWith(u"epsg:"_s, Qt::CaseInsensitive))
                codice = codice.mid(5);
            bool ok = false;
            const int n = codice.toInt(&ok);
            if (!ok || n <= 0)
                return u"Codice EPSG non valido: %1"_s.arg(valore);
            a.opzioni.epsg = n;
        } else if (nome == u"--separatore"_s) {
            a.opzioni.dialetto.separatore = separatoreDa(valore);
            if (!a.opzioni.dialetto.separatore)
                return u"Separatore non riconosciuto: %1 (; , o tab)"_s.arg(valore);
        } else if (nome == u"--decimale"_s) {
            a.opzioni.dialetto.decimale = decimaleDa(valore);
            if (!a.opzioni.dialetto.decimale)
                return u"Separatore decimale non riconosciuto: %1 (virgola o punto)"_s.arg(valore);
        } else if (nome == u"--codifica"_s) {
            a.opzioni.dialetto.codifica = codificaDa(valore);
            if (!a.opzioni.dialetto.codifica)
                return u"Codifica non riconosciuta: %1 (utf-8 o windows-1252)"_s.arg(valore);
        } else if (nome == u"--fine-riga"_s) {
            a.opzioni.dialetto.crlf = fineRigaDa(valore);
            if (!a.opzioni.dialetto.crlf)
                return u"Fine riga non riconosciuto: %1 (crlf o lf)"_s.arg(valore);
        }
    }
    // With help or version, the required options are not checked, so "--help" alone succeeds. An
    // unknown option has already returned an error inside the loop.
    if (a.aiuto || a.versione)
        return std::nullopt;
    if (!a.haIngresso)
        return u"Manca --batch con il file da verificare"_s;
    if (!a.haUscita)
        return u"Manca --output con il file dei risultati (\"-\" per lo standard output)"_s;
    // The check compares the path strings as written. "-" is exempt, because standard input and
    // standard output are different streams.
    if (a.percorsi.uscita != u"-"_s && a.percorsi.uscita == a.percorsi.ingresso)
        return u"Il file dei risultati non può essere quello da verificare"_s;
    // std::optional compares equal here only when the decimal mark is also forced to the same
    // character; a detected mark is not checked.
    if (a.opzioni.dialetto.separatore && a.opzioni.dialetto.separatore == a.opzioni.dialetto.decimale)
        return u"Il separatore dei campi e quello decimale devono essere diversi"_s;
    return std::nullopt;
}

// True only for a QFile on a valid descriptor that isatty reports as a terminal, so a redirected
// stderr or an in-memory device gets no progress line.
bool terminale(QIODevice &dispositivo)
{
    auto *file = qobject_cast<QFile *>(&dispositivo);
    return file && file->handle() >= 0 && ::isatty(file->handle());
}

} // namespace

QString testoAiuto()
{
    return u"Uso: doppia-risonanza --batch INGRESSO --output USCITA [opzioni]\n"
           u"\n"
           u"Verifica la doppia risonanza fabbricato/terreno per ogni riga di un file CSV e scrive\n"
           u"le stesse righe con i risultati in fondo. Senza queste opzioni si apre la finestra.\n"
           u"\n"
           u"Colonne lette (per nome, maiuscole o minuscole indifferenti; le altre passano invariate):\n"
           u"  altezza (m), struttura (acciaio, calcestruzzo armato, altra tipologia) o c1,\n"
           u"  profondita (m), vs1 e vs2 (m/s); facoltative: id, f0 e sigma_f0 (Hz), f1_misurata (Hz),\n"
           u"  x e y (coordinate).\n"
           u"Colonne aggiunte: T1_s, F1_Hz, Ft_Hz (o f0 misurata), Vs30 (NTC 2008) o Vseq e\n"
           u"  H_substrato (NTC 2018), categoria, A_dB, diff_perc, esito (SI, NO, incerto, n.d.), errore.\n"
           u"\n"
           u"Opzioni:\n"
           u"  --batch FILE         il file CSV da verificare (\"-\": standard input)\n"
           u"  --output FILE        il file CSV dei risultati (\"-\": standard output); viene\n"
           u"                       sostituito solo a verifica completata\n"
           u"  --geojson FILE       scrive anche i punti in GeoJSON (servono le colonne x e y)\n"
           u"  --epsg CODICE        sistema di riferimento delle coordinate del GeoJSON\n"
           u"                       (senza: longitudine/latitudine WGS 84)\n"
           u"  --norma NORMA        NTC2008 o NTC2018 (predefinita: quella scelta nel programma)\n"
           u"  --separatore SEP     impone il separatore dei campi: ; , oppure tab\n"
           u"  --decimale SEP       impone il separatore decimale: virgola o punto\n"
           u"  --codifica COD       impone la codifica: utf-8 o windows-1252\n"
           u"  --fine-riga FR       impone il fine riga dei risultati: crlf o lf\n"
           u"  --help               mostra questo aiuto\n"
           u"  --version            mostra la versione\n"
           u"Il dialetto del file (separatore, decimale, codifica, fine riga) è rilevato da solo e\n"
           u"i risultati lo ripetono, così il foglio di calcolo che ha scritto il file lo riapre.\n"
           u"\n"
           u"Stato di uscita: 0 tutte le righe verificate; 1 alcune righe non verificate o scartate;\n"
           u"2 errore nell'uso o nella lettura/scrittura dei file.\n"_s;
}

// Plain C string comparisons on exact names, with "--batch=FILE" matched by its prefix. A line
// that has only other options, such as "--output x", opens the window.
bool richiesto(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--batch") == 0 || std::strncmp(a, "--batch=", 8) == 0 || std::strcmp(a, "--help") == 0
            || std::strcmp(a, "-h") == 0 || std::strcmp(a, "--version") == 0)
            return true;
    }
    return false;
}

int principale(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori, QIODevice *ingresso)
{
    Argomenti a;
    // A parse error writes the message and a hint to --help, then exits with 2 before any file is
    // touched.
    if (const auto errore = leggiArgomenti(argomenti, a)) {
        scrivi(errori, u"doppia-risonanza: "_s + *errore + u"\nUsare --help per l'elenco delle opzioni.\n"_s);
        return 2;
    }
    if (a.aiuto) {
        scrivi(uscita, testoAiuto());
        return 0;
    }
    if (a.versione) {
        scrivi(uscita, u"doppia-risonanza " DR_VERSIONE "\n"_s);
        return 0;
    }

    Notifiche notifiche;
    qint64 avvisi = 0;
    // Every skip is counted. The first 100 are printed with their line and reason, the 101st
    // prints one notice that the rest are only counted, and later skips print nothing.
    notifiche.scartata = [&](qint64 riga, const QString &motivo) {
        if (++avvisi <= limiteAvvisi)
            scrivi(errori, u"riga %1 scartata: %2\n"_s.arg(riga).arg(motivo));
        else if (avvisi == limiteAvvisi + 1)
            scrivi(errori, u"altre righe scartate: solo contate nel riepilogo\n"_s);
    };
    const bool progresso = terminale(errori);
    if (progresso) {
        notifiche.avanzamento = [&errori](const Avanzamento &p) {
            // The rate is guarded against zero seconds. The percentage appears only when the total
            // is known: verificaFile passes -1 for standard input. For example, 5000 of 20000
            // bytes gives 25, padded to width 3. The leading "\r" rewrites the same terminal line,
            // and the trailing blanks cover what is left of a longer previous line.
            const double alSecondo = p.secondi > 0.0 ? static_cast<double>(p.righe) / p.secondi : 0.0;
            QString riga = u"\r"_s;
            if (p.byteTotali > 0)
                riga += u"%1 %  "_s.arg(100 * p.byteLetti / p.byteTotali, 3);
            riga += u"%1 righe  %2 righe/s   "_s.arg(p.righe).arg(static_cast<qint64>(alSecondo));
            scrivi(errori, riga);
        };
    }

    const Riepilogo r = verificaFile(a.percorsi, a.opzioni, notifiche, ingresso, &uscita);
    // Ends the progress line so the messages that follow start on a new line.
    if (progresso)
        scrivi(errori, u"\n"_s);
    // A read or write error gives exit status 2 and only the error, without the summary.
    if (!r.errore.isEmpty()) {
        scrivi(errori, u"doppia-risonanza: "_s + r.errore + u"\n"_s);
        return 2;
    }
    // The dialect, norm and summary all go to the error stream, so standard output carries only
    // the CSV when it is "-".
    scrivi(errori, u"Dialetto: "_s + r.dialetto.descrizione() + u"; norma: "_s + norma::nome(a.opzioni.norma)
                       + u"\n"_s + r.testo() + u"\n"_s);
    return r.stato();
}

int principale(const QStringList &argomenti)
{
    // Unbuffered QFiles over the C streams. If either cannot be opened, the status is 2 and
    // nothing is written. A null input lets verificaFile open standard input itself.
    QFile uscita;
    QFile errori;
    if (!uscita.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)
        || !errori.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 2;
    return principale(argomenti, uscita, errori, nullptr);
}

} // namespace batch
