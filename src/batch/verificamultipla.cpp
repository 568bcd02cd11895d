// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificamultipla.h"

#include "batchlog.h"
#include "catalogo.h"
#include "errorefile.h"
#include "verificatore.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace batch {

// Errors land in m_riepilogo.errore and end the run, and verificaFile then discards the outputs.
// The order is fixed: the reader must start and detect the dialect before the header is read, and
// the header must be read before any row, because the expected field count and the column
// positions come from it.
void Verificatore::esegui(QIODevice &ingresso, QIODevice &uscita, QIODevice *geojson)
{
    // Both clocks start together, so the first throttled progress notice comes at least 100 ms
    // later.
    m_inizio = m_ultimoAvviso = Orologio::now();
    m_lettore = std::make_unique<LettoreCsv>(ingresso);
    m_csv = Scrittore(&uscita);
    if (geojson)
        m_json = ScrittoreGeoJson(geojson);
    if (!m_lettore->inizia()) {
        m_riepilogo.errore = u"Lettura non riuscita: "_s + m_lettore->erroreLettura();
        return;
    }
    // Forced choices from the options are handed to the detection, and the result also picks the
    // output's line terminator.
    m_dialetto = m_lettore->rileva(m_opzioni.dialetto);
    m_riepilogo.dialetto = m_dialetto;
    m_terminatore = m_dialetto.crlf ? "\r\n" : "\n";
    // The byte order mark is repeated at the start of the output when the input had one.
    if (m_dialetto.bom)
        m_csv.scrivi("\xEF\xBB\xBF");
    if (!leggiIntestazione(geojson))
        return;

    const char sep = m_dialetto.separatore;
    const std::atomic<bool> *annulla = m_notifiche.annulla;
    // conto counts every record after the header, skipped and blank ones included. The check every
    // 1024th record runs only when that record is a verified row, because skips continue before
    // reaching it.
    for (qint64 conto = 1;; ++conto) {
        const LettoreCsv::Esito esito = m_lettore->prossimo(sep);
        if (esito == LettoreCsv::Esito::Fine)
            break;
        if (esito == LettoreCsv::Esito::Errore) {
            m_riepilogo.errore = u"Lettura non riuscita: "_s + m_lettore->erroreLettura();
            return;
        }
        if (esito == LettoreCsv::Esito::Malformato) {
            scarta(m_lettore->motivo());
            continue;
        }
        const auto &campi = m_lettore->campi();
        const bool contoGiusto = static_cast<qsizetype>(campi.size()) == m_campiAttesi;
        // All fields are scanned only when the count is wrong or the first field is empty. A line
        // such as ";;;;" is then dropped silently: it is neither counted nor reported.
        if (!contoGiusto || campi.front().inizio == campi.front().fine) {
            // A blank line (or one of empty fields, as spreadsheets leave them) is no row.
            bool vuota = true;
            for (const CampoCsv &c : campi)
                vuota = vuota && c.vuoto();
            if (vuota)
                continue;
        }
        // A non-blank record with a different field count than the header is skipped and counted.
        if (!contoGiusto) {
            scarta(motivoNumeroCampi(static_cast<qint64>(campi.size()), m_campiAttesi));
            continue;
        }
        // verificaRiga fills m_risultato, and scriviRiga completes it with the verdict and error
        // fields. The GeoJSON writer and conserva then read that completed result, so scriviRiga
        // must run first.
        verificaRiga();
        scriviRiga();
        if (m_json.attivo())
            scriviGeoJson();
        if (m_riepilogo.anteprima.size() < m_opzioni.righeAnteprima)
            conserva();
        if ((conto & 1023) == 0) {
            // A relaxed load is enough: the flag is only polled, and no other data depends on it.
            if (annulla && annulla->load(std::memory_order_relaxed)) {
                m_riepilogo.annullato = true;
                // Returns without flushing; verificaFile cancels both saves when annullato is set.
                return;
            }
            avvisa(false);
        }
    }
    if (m_json.attivo())
        m_json.finisci();
    // Flushing comes before the error checks, because buffered bytes may fail only now. A CSV
    // error takes precedence over a GeoJSON one.
    m_csv.svuota();
    m_json.svuota();
    if (!m_csv.errore().isEmpty())
        m_riepilogo.errore = u"Scrittura non riuscita: "_s + m_csv.errore();
    else if (!m_json.errore().isEmpty())
        m_riepilogo.errore = u"Scrittura del GeoJSON non riuscita: "_s + m_json.errore();
    // The final notice ignores the 100 ms throttle, and it also records the total time and bytes
    // in the summary.
    avvisa(true);
}

// A malformed line: counted, and told to whoever listens; logged only when nobody does, so that
// the command line's own capped list is not doubled by a line per skip.
void Verificatore::scarta(const QString &motivo)
{
    ++m_riepilogo.scartate;
    if (m_notifiche.scartata)
        m_notifiche.scartata(m_lettore->riga(), motivo);
    else
        qCWarning(lcBatch) << "riga" << m_lettore->riga() << "scartata:" << motivo;
}

// Each failure (read error, empty file, malformed header, missing columns, GeoJSON without x and
// y) sets the error and returns false. On success the names, the column positions and the byte
// tables used by every row are ready.
bool Verificatore::leggiIntestazione(QIODevice *geojson)
{
    LettoreCsv::Esito esito = m_lettore->prossimo(m_dialetto.separatore);
    if (esito == LettoreCsv::Esito::Errore) {
        m_riepilogo.errore = u"Lettura non riuscita: "_s + m_lettore->erroreLettura();
        return false;
    }
    if (esito == LettoreCsv::Esito::Fine) {
        m_riepilogo.errore = u"Il file è vuoto: manca la riga di intestazione"_s;
        return false;
    }
    if (esito == LettoreCsv::Esito::Malformato) {
        m_riepilogo.errore = u"Riga di intestazione non leggibile: "_s + m_lettore->motivo();
        return false;
    }
    const auto &campi = m_lettore->campi();
    // Every later record must have exactly this many fields to be verified.
    m_campiAttesi = static_cast<qsizetype>(campi.size());
    for (const CampoCsv &c : campi)
        m_nomi << c.testo(m_dialetto);
    m_colonne = trovaColonne(m_nomi);
    const QStringList mancanti = colonneMancanti(m_colonne);
    if (!mancanti.isEmpty()) {
        m_riepilogo.errore = u"Colonne mancanti nell'intestazione: %1 (lette: %2; dialetto: %3)"_s.arg(
            mancanti.join(u", "_s), m_nomi.join(u", "_s), m_dialetto.descrizione());
        return false;
    }
    m_conMisure = m_colonne.conMisure();
    // m_parole is indexed by the verdict's value. The words are converted to bytes once, so rows
    // copy them with no conversion.
    for (const Verdetto v : {Verdetto::Si, Verdetto::No, Verdetto::NonDisponibile, Verdetto::Incerto})
        m_parole[static_cast<std::size_t>(v)] = verifica::parola(v).toStdString();
    for (int riga = 0; riga < categoria::righe(m_opzioni.norma); ++riga)
        m_chiaviCategoria.push_back(categoria::chiave(m_opzioni.norma, riga).toStdString());
    // The three known typologies and their c1 coefficients are looked up once for all rows.
    m_tipologie = {{{tipologie::calcestruzzo.toStdString(), *tipologie::c1(tipologie::calcestruzzo)},
                    {tipologie::acciaio.toStdString(), *tipologie::c1(tipologie::acciaio)},
                    {tipologie::altraTipologia.toStdString(), *tipologie::c1(tipologie::altraTipologia)}}};
    // Checked before the header is written, so a refused GeoJSON leaves no output at all.
    if (geojson && (m_colonne.x < 0 || m_colonne.y < 0)) {
        m_riepilogo.errore = u"Per il GeoJSON servono le colonne x e y"_s;
        return false;
    }

    // The header goes out as it came, with the result's names after it.
    const QStringList aggiunte = colonneRisultato(m_opzioni.norma);
    // m_risultati is the number of added columns, which scriviRiga pads each row up to.
    m_risultati = static_cast<std::size_t>(aggiunte.size());
    // The header's raw bytes are copied unchanged, quoting included; the added names follow as
    // UTF-8 bytes.
    std::string riga(m_lettore->inizioRecord(), m_lettore->fineRecord());
    for (const QString &nome : aggiunte) {
        riga += m_dialetto.separatore;
        riga += nome.toStdString();
    }
    riga += m_terminatore;
    m_csv.scrivi(riga);

    // The header is kept only when a preview is asked for.
    if (m_opzioni.righeAnteprima > 0)
        m_riepilogo.intestazione = m_nomi + aggiunte;
    if (m_json.attivo())
        m_json.inizia(m_nomi, aggiunte, m_opzioni.epsg);
    return true;
}

inline void Verificatore::scriviRiga()
{
    Risultato &esito = m_risultato;
    // For example, with 10 result columns, a row whose computation stopped after 3 figures gets 5
    // empty fields, then the verdict and the error, for 10 in all.
    const int attese = static_cast<int>(m_risultati) - 2; // before esito and errore
    while (esito.numero < attese)
        esito.aggiungi({}, true); // a row that did not compute shows no figure
    esito.aggiungi(m_parole[static_cast<std::size_t>(esito.verdetto)]);
    esito.aggiungi(esito.errore);

    ++m_riepilogo.righe;
    switch (esito.verdetto) {
    case Verdetto::Si:
        ++m_riepilogo.si;
        break;
    case Verdetto::No:
        ++m_riepilogo.no;
        break;
    case Verdetto::Incerto:
        ++m_riepilogo.incerto;
        break;
    case Verdetto::NonDisponibile:
        ++m_riepilogo.nonDisponibili;
        break;
    }
    // Counted apart from the verdict; any such row makes the exit status 1.
    if (!esito.errore.empty())
        ++m_riepilogo.conErrore;

    const char sep = m_dialetto.separatore;
    const std::size_t grezzo = static_cast<std::size_t>(m_lettore->fineRecord() - m_lettore->inizioRecord());
    // The room covers the raw record, twice the error (each quote may double), and 512 bytes for
    // the separators, numbers, verdict word and terminator. The 16-byte number copies below stay
    // within it.
    char *p = m_csv.spazio(grezzo + 2 * esito.errore.size() + 512);
    std::memcpy(p, m_lettore->inizioRecord(), grezzo);
    p += grezzo;
    // A number holds digits, its mark, a sign and "E": it needs quotes only where the mark is the
    // separator. Numbers go out sixteen bytes at a time (the room taken above allows it).
    const bool numeriNudi = m_dialetto.decimale != sep;
    for (int i = 0; i < esito.numero; ++i) {
        *p++ = sep;
        const std::string_view campo = esito.campi[static_cast<std::size_t>(i)];
        if (numeriNudi && esito.numerico[static_cast<std::size_t>(i)]) {
            if (!campo.empty()) // in Risultato::spazio, which has room after its last number
                std::memcpy(p, campo.data(), 16);
            p += campo.size();
        } else {
            p = scriviCampo(p, campo, sep);
        }
    }
    std::memcpy(p, m_terminatore.data(), m_terminatore.size());
    p += m_terminatore.size();
    // Commits the row. If spazio handed out the large vector, avanza writes it straight to the
    // device instead.
    m_csv.avanza(p);
}

// Coordinates are read in double precision with the dialect's mark. If either one is empty or not
// a number, the feature is written with no point but with all its properties.
void Verificatore::scriviGeoJson()
{
    const auto &campi = m_lettore->campi();
    double x = 0.0;
    double y = 0.0;
    const bool punto
        = numericsv::leggi(campi[static_cast<std::size_t>(m_colonne.x)].contenuto(m_appoggio), m_dialetto.decimale, x)
              == numericsv::Lettura::Numero
          && numericsv::leggi(campi[static_cast<std::size_t>(m_colonne.y)].contenuto(m_appoggio), m_dialetto.decimale, y)
                 == numericsv::Lettura::Numero;
    m_json.apri(punto ? std::optional(std::pair{x, y}) : std::nullopt);
    for (std::size_t i = 0; i < campi.size(); ++i)
        m_json.proprieta(i, campi[i].contenuto(m_appoggio), m_dialetto.codifica);
    const Risultato &esito = m_risultato;
    for (int i = 0; i < esito.numero; ++i) {
        const auto n = static_cast<std::size_t>(i);
        m_json.risultato(n, esito.campi[n], esito.numerico[n], m_dialetto.codifica);
    }
    m_json.chiudi();
}

// A preview row as text: the input fields are decoded with the dialect, and the result fields are
// converted with inTesto.
void Verificatore::conserva()
{
    QStringList riga;
    for (const CampoCsv &c : m_lettore->campi())
        riga << c.testo(m_dialetto);
    const Risultato &esito = m_risultato;
    for (int i = 0; i < esito.numero; ++i) {
        const std::string_view v = esito.campi[static_cast<std::size_t>(i)];
        riga << m_dialetto.inTesto(QByteArrayView(v.data(), static_cast<qsizetype>(v.size())));
    }
    m_riepilogo.anteprima.append(riga);
}

// The time and bytes are updated on every call even with no listener, so the summary has them. The
// callback itself is throttled to one call per 100 ms, except the final one.
void Verificatore::avvisa(bool fine)
{
    const auto adesso = Orologio::now();
    m_riepilogo.secondi = std::chrono::duration<double>(adesso - m_inizio).count();
    m_riepilogo.byte = m_lettore->byteLetti();
    if (!m_notifiche.avanzamento)
        return;
    if (!fine && adesso - m_ultimoAvviso < std::chrono::milliseconds(100))
        return;
    m_ultimoAvviso = adesso;
    Avanzamento a;
    a.byteLetti = m_lettore->byteLetti();
    a.righe = m_riepilogo.righe;
    a.secondi = m_riepilogo.secondi;
    m_notifiche.avanzamento(a);
}

// A cancelled run counts as an error. Status 1 comes only from rows with an error or from skipped
// lines; an n.d. verdict alone still gives 0.
int Riepilogo::stato() const
{
    if (!errore.isEmpty() || annullato)
        return 2;
    return conErrore > 0 || scartate > 0 ? 1 : 0;
}

// The default locale without grouping, seconds with two decimals, and the rate truncated to an
// integer.
QString Riepilogo::testo() const
{
    const double alSecondo = secondi > 0.0 ? static_cast<double>(righe) / secondi : 0.0;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return u"Righe: %1  SI: %2  NO: %3  incerto: %4  n.d.: %5 (con errore: %6)  scartate: %7\n"
           u"Tempo: %8 s  (%9 righe/s)"_s
        .arg(righe)
        .arg(si)
        .arg(no)
        .arg(incerto)
        .arg(nonDisponibili)
        .arg(conErrore)
        .arg(scartate)
        .arg(locale.toString(secondi, 'f', 2))
        .arg(static_cast<qint64>(alSecondo));
}

Riepilogo verifica(QIODevice &ingresso, QIODevice &uscita, QIODevice *geojson, const Opzioni &opzioni,
                   const Notifiche &notifiche)
{
    Riepilogo riepilogo;
    // The Verificatore writes into riepilogo by reference, so the summary is complete once esegui
    // returns.
    Verificatore(opzioni, notifiche, riepilogo).esegui(ingresso, uscita, geojson);
    return riepilogo;
}

Riepilogo verificaFile(const Percorsi &percorsi, const Opzioni &opzioni, const Notifiche &notifiche,
                       QIODevice *ingressoStandard, QIODevice *uscitaStandard)
{
    Riepilogo fallito;
    const bool daStdin = percorsi.ingresso == u"-"_s;
    const bool csvSuStdout = percorsi.uscita == u"-"_s;
    const bool jsonSuStdout = percorsi.geojson == u"-"_s;
    // Only one stream can own standard output, so this is refused before any file is opened.
    if (csvSuStdout && jsonSuStdout) {
        fallito.errore = u"Il CSV e il GeoJSON non possono andare entrambi sullo standard output"_s;
        return fallito;
    }

    QFile fileIngresso;
    QIODevice *ingresso = ingressoStandard;
    if (daStdin) {
        // An injected device stands for "-" when given; otherwise the process's own standard input
        // is opened.
        if (!ingresso) {
            if (!fileIngresso.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
                fallito.errore = u"Standard input non leggibile: "_s
                                 + erroreFile::motivo(fileIngresso, errno, erroreFile::Accesso::Lettura);
                return fallito;
            }
            ingresso = &fileIngresso;
        }
    } else {
        fileIngresso.setFileName(percorsi.ingresso);
        if (!fileIngresso.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            fallito.errore = u"Impossibile aprire %1: %2"_s.arg(
                percorsi.ingresso,
                erroreFile::motivo(fileIngresso.error(), errno, percorsi.ingresso, erroreFile::Accesso::Lettura));
            return fallito;
        }
        ingresso = &fileIngresso;
    }

    QFile fileStdout;
    // Opens stdout at most once; it is reached for at most one of the two outputs.
    auto standard = [&]() -> QIODevice * {
        if (uscitaStandard)
            return uscitaStandard;
        if (!fileStdout.isOpen() && !fileStdout.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
            return nullptr;
        return &fileStdout;
    };
    // Outputs are QSaveFiles, so an existing file is replaced only on commit. One left with an
    // empty name is never opened, and the commit loop skips it.
    QSaveFile csv(csvSuStdout ? QString() : percorsi.uscita);
    QSaveFile json(percorsi.geojson.isEmpty() || jsonSuStdout ? QString() : percorsi.geojson);
    QIODevice *uscita = csvSuStdout ? standard() : &csv;
    QIODevice *geojson = nullptr;
    if (!percorsi.geojson.isEmpty())
        geojson = jsonSuStdout ? standard() : &json;
    if (!uscita || (!percorsi.geojson.isEmpty() && !geojson)) {
        fallito.errore = u"Standard output non scrivibile"_s;
        return fallito;
    }
    if (!csvSuStdout && !csv.open(QIODevice::WriteOnly)) {
        fallito.errore = u"Impossibile scrivere %1: %2"_s.arg(
            percorsi.uscita, erroreFile::motivo(csv.error(), errno, percorsi.uscita, erroreFile::Accesso::Scrittura));
        return fallito;
    }
    if (geojson == &json && !json.open(QIODevice::WriteOnly)) {
        fallito.errore = u"Impossibile scrivere %1: %2"_s.arg(
            percorsi.geojson, erroreFile::motivo(json.error(), errno, percorsi.geojson, erroreFile::Accesso::Scrittura));
        // The CSV save is already open here, so it is cancelled to leave the old file untouched.
        csv.cancelWriting();
        return fallito;
    }

    Notifiche conTotale = notifiche;
    // For standard input the total is -1, which hides the percentage. The wrapper captures
    // notifiche by reference, and that reference stays valid for the duration of the verifica
    // call.
    const qint64 totale = daStdin ? -1 : fileIngresso.size();
    if (notifiche.avanzamento) {
        conTotale.avanzamento = [&notifiche, totale](const Avanzamento &a) {
            Avanzamento conIlTotale = a;
            conIlTotale.byteTotali = totale;
            notifiche.avanzamento(conIlTotale);
        };
    }
    Riepilogo r = verifica(*ingresso, *uscita, geojson, opzioni, conTotale);

    // On an error or a cancel, both saves are discarded and no target file is replaced.
    if (!r.errore.isEmpty() || r.annullato) {
        csv.cancelWriting();
        json.cancelWriting();
        return r;
    }
    // The CSV is committed first, then the GeoJSON. A failed commit reports that file's name and
    // cancels both saves.
    for (QSaveFile *file : {&csv, &json}) {
        if (file->isOpen() && !file->commit()) {
            r.errore = u"Impossibile scrivere %1: %2"_s.arg(
                file->fileName(), erroreFile::motivo(*file, errno, erroreFile::Accesso::Scrittura));
            csv.cancelWriting();
            json.cancelWriting();
            return r;
        }
    }
    return r;
}

} // namespace batch
