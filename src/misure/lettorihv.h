// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "curvahv.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

// Readers of H/V curves, one per file format, all with the same contract: parse() reads a whole
// file into a curve or fails, leaving errorString() (Italian, for the user, quoting at most
// 60 characters of the offending line) and errorLine() (1-based; 0 when no line is to blame).
// `out` is written only on success.
class LettoreHV
{
public:
    virtual ~LettoreHV() = default;

    virtual QString nome() const = 0;
    bool parse(QIODevice *file, CurvaHV &out);
    bool parse(QByteArrayView contenuto, CurvaHV &out);

    QString errorString() const { return m_errore; }
    int errorLine() const { return m_riga; }

    // Bounds that keep a hostile file from costing memory or time.
    static constexpr qint64 dimensioneMassima = 64 * 1024 * 1024; // bytes
    static constexpr qsizetype righeMassime = 1'000'000;           // data rows
    static constexpr qsizetype lunghezzaMassimaRiga = 4096;        // bytes

protected:
    // One line of the file, without its line end.
    struct Riga
    {
        QByteArrayView testo;
        int numero = 0; // 1-based
    };

    virtual bool leggiRighe(QByteArrayView contenuto, CurvaHV &out) = 0;

    bool errore(const QString &motivo, int riga = 0);
    bool erroreRiga(const QString &motivo, const Riga &riga);

    // Calls `f` for every line; stops at the first that returns false. A line longer than
    // lunghezzaMassimaRiga or holding a control character (other than a tab) ends the reading
    // with an error.
    template<typename F>
    bool perOgniRiga(QByteArrayView contenuto, F &&f);

    // Checks and appends one data row; false with the error set when it is not a valid point.
    // A row with a "nan" (or any non-finite value) is counted in `saltate` and skipped.
    bool aggiungiPunto(CurvaHV &out, const Riga &riga, const double *valori, int colonne);
    // The same from the row's fields, numbers written with '.'.
    bool aggiungiCampi(CurvaHV &out, const Riga &riga, const QByteArrayView *campi, int colonne);
    // The curve has points, and its sigma either for every point or none.
    bool concludi(CurvaHV &out, int ultimaRiga);

    qsizetype m_saltate = 0;
    int m_primaSaltata = 0;

private:
    QString m_errore;
    int m_riga = 0;
};

// Geopsy's .hv output, also written by hvsrpy in its "geopsy" style.
class LettoreGeopsy : public LettoreHV
{
public:
    QString nome() const override;

protected:
    bool leggiRighe(QByteArrayView contenuto, CurvaHV &out) override;
};

// hvsrpy's summary CSV: "# key (unit),value" header lines, a column header, comma rows.
class LettoreHvsrpyCsv : public LettoreHV
{
public:
    QString nome() const override;

protected:
    bool leggiRighe(QByteArrayView contenuto, CurvaHV &out) override;
};

// Plain text of two (frequency, H/V) or four (frequency, H/V, min, max) columns, separated by
// blanks, semicolons, commas or tabs, with one optional header line and "#" comment lines.
// A decimal comma is accepted when the separator is not a comma.
class LettoreTesto : public LettoreHV
{
public:
    QString nome() const override;

protected:
    bool leggiRighe(QByteArrayView contenuto, CurvaHV &out) override;
};

// The reader for a file, chosen by its first lines: a survey format claims a file by its own
// header keys, anything else is read as plain text; the suffix only breaks a tie. Null when the
// file cannot be any curve (binary, UTF-16).
std::unique_ptr<LettoreHV> lettorePer(QByteArrayView inizio, const QString &suffisso);

struct LetturaCurvaHV
{
    std::optional<CurvaHV> curva;
    QString errore; // for the user, naming the file and the line; empty on success
};

// Reads the file at `percorso` with the reader its content and suffix call for.
LetturaCurvaHV leggiCurvaHV(const QString &percorso);

// At most `massimo` characters of a line for a message, with control characters shown as
// escapes and tabs as blanks, so that no text from a file can disturb the message.
QString citazioneSicura(QByteArrayView testo, qsizetype massimo = 60);

// A path as a message names it: native separators, quoted safely, at most 200 characters.
QString percorsoMostrato(const QString &percorso);

// A field or a line without the blanks and tabs around it.
QByteArrayView ripulita(QByteArrayView testo);
