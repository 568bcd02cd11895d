// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialettocsv.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

// The records of a CSV file: quoting, line ends and the dialect, read either as a stream in
// constant memory (LettoreCsv) or, for a small file, whole (leggiTabellaCsv).
namespace batch {

// A field of a record: its bytes in the file's encoding, without the enclosing quotes.
struct CampoCsv
{
    const char *inizio = nullptr;
    const char *fine = nullptr;
    bool doppie = false; // holds "" for a quote

    bool vuoto() const { return inizio == fine; }
    // As it stands in the file: "" still doubled.
    std::string_view vista() const { return {inizio, static_cast<std::size_t>(fine - inizio)}; }
    // The content, each "" turned into one quote; `appoggio` holds it when that was needed.
    std::string_view contenuto(std::string &appoggio) const { return doppie ? senzaDoppie(appoggio) : vista(); }
    // The content as text, decoded in the dialect's encoding.
    QString testo(const Dialetto &dialetto) const;

private:
    std::string_view senzaDoppie(std::string &appoggio) const;
};

// A record's fields; the storage stays from one record to the next.
class CampiCsv
{
public:
    void clear() { m_numero = 0; }
    // Member by member: a whole field built on the stack and copied stalls on the store.
    void aggiungi(const char *inizio, const char *fine, bool doppie = false)
    {
        if (m_numero == m_campi.size())
            m_campi.resize(m_campi.size() * 2 + 16);
        CampoCsv &c = m_campi[m_numero++];
        c.inizio = inizio;
        c.fine = fine;
        c.doppie = doppie;
    }
    std::size_t size() const { return m_numero; }
    const CampoCsv &operator[](std::size_t i) const { return m_campi[i]; }
    const CampoCsv &front() const { return m_campi.front(); }
    const CampoCsv *begin() const { return m_campi.data(); }
    const CampoCsv *end() const { return m_campi.data() + m_numero; }

private:
    std::vector<CampoCsv> m_campi;
    std::size_t m_numero = 0;
};

// The records of a CSV file read in chunks into one buffer of `capacita` bytes, which is also the
// longest record accepted: memory stays constant whatever the input (an unclosed quote cannot
// swallow the rest of a large file). A record's fields point into the buffer and stay valid
// until the next call to prossimo().
//
//   LettoreCsv lettore(file);
//   if (!lettore.inizia()) ... lettore.erroreLettura()
//   const Dialetto d = lettore.rileva(scelta);
//   while ((esito = lettore.prossimo(d.separatore)) != LettoreCsv::Esito::Fine) ...
class LettoreCsv
{
public:
    enum class Esito { Record, Malformato, Fine, Errore };
    static constexpr qsizetype capacita = qsizetype(1) << 20;

    explicit LettoreCsv(QIODevice &dispositivo);
    ~LettoreCsv();
    LettoreCsv(const LettoreCsv &) = delete;
    LettoreCsv &operator=(const LettoreCsv &) = delete;

    // Fills the buffer with the sample the dialect is detected on: from a pipe, reads on until
    // some lines came. False on a read error (erroreLettura()).
    bool inizia();
    // The dialect of the sample, what `scelta` forces aside; skips a UTF-8 byte order mark.
    Dialetto rileva(const SceltaDialetto &scelta = {});
    // The bytes read and not yet taken as records (after inizia(): the sample).
    QByteArrayView disponibile() const { return {m_buffer.get() + m_pos, m_fine - m_pos}; }
    // The whole input is in the buffer.
    bool finito() const { return m_eof; }
    void salta(qsizetype n) { m_pos += n; }

    // The next record. Malformato: the record's first line is dropped (motivo() says why) and
    // the next call reads on from the line after it.
    Esito prossimo(char separatore);

    const CampiCsv &campi() const { return m_campi; }
    // The record's bytes as in the file, without its line end.
    const char *inizioRecord() const { return m_inizioRecord; }
    const char *fineRecord() const { return m_fineRecord; }
    // The line the record (or the malformed line) starts on, from 1.
    qint64 riga() const { return m_rigaRecord; }
    const QString &motivo() const { return m_motivo; }
    const QString &erroreLettura() const { return m_erroreLettura; }
    qint64 byteLetti() const { return m_letti; }

private:
    enum class Analisi { Completo, Incompleto, Malformato };

    bool riempi();
    void scartaRiga();
    // Inline, defined in lettorecsv.cpp only: the compiler weighs them for inlining into
    // prossimo() as it did when the reader was a class defined whole in one file.
    inline Analisi analizza(const char *p, const char *fine, char sep, const char *&seguente, int &righe);
    inline bool rapido(const char *p, const char *fine, char sep, const char *&seguente);

    QIODevice &m_dispositivo;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_fine = 0;
    bool m_eof = false;
    qint64 m_riga = 1;
    qint64 m_letti = 0;
    CampiCsv m_campi;
    const char *m_inizioRecord = nullptr;
    const char *m_fineRecord = nullptr;
    qint64 m_rigaRecord = 0;
    QString m_motivo;
    QString m_erroreLettura;
};

// "5 campi invece di 6": why a record with the wrong number of fields is skipped.
QString motivoNumeroCampi(qint64 campi, qint64 attesi);

struct RigaScartata
{
    qint64 riga = 0; // in the file, from 1
    QString motivo;
};

// A small CSV file read whole: its header and its rows as text.
struct TabellaCsv
{
    Dialetto dialetto;
    QStringList intestazione;       // the names as written
    QList<QStringList> righe;       // each with as many fields as the header
    QList<qint64> numeriRighe;      // the line each row starts on, from 1
    qint64 rigaIntestazione = 0;    // the header's line
    QList<RigaScartata> scartate;   // malformed lines and rows with the wrong number of fields
    QString errore;                 // why nothing could be read (in Italian); empty if read

    bool ok() const { return errore.isEmpty(); }
    // The index of the first column named one of `nomi` (trimmed, letter case aside); -1: none.
    qsizetype colonna(const QStringList &nomi) const;
};

// Reads `ingresso` to its end. Blank lines (and lines of empty fields) are no rows.
TabellaCsv leggiTabellaCsv(QIODevice &ingresso, const SceltaDialetto &scelta = {});
// The same on a file; an error names the file, in Italian.
TabellaCsv leggiFileCsv(const QString &percorso, const SceltaDialetto &scelta = {});

} // namespace batch
