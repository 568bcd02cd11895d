// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "registrazione.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// One channel of a file as a reader gives it, before the three components are chosen.
struct CanaleLetto
{
    Canale canale;
    std::vector<float> campioni;          // empty when only the headers were read
    qint64 inizioUs = 0;                  // first sample, microseconds since 1970 UTC; valid with canale.inizio
    std::optional<Componente> componente; // what the file itself says (SAF column name, SAC angles)
};

// Readers of raw recordings, one per file format, with the contract of the H/V readers: parse()
// reads a whole file into its channels or fails, leaving errorString() (Italian, for the user)
// and errorLine() (text formats, 1-based) or errorRecord() (miniSEED, 1-based); 0 when no line
// or record is to blame. `out` is written only on success.
class LettoreRegistrazione
{
public:
    virtual ~LettoreRegistrazione() = default;

    virtual QString nome() const = 0;
    bool parse(QByteArrayView contenuto, std::vector<CanaleLetto> &out);

    // The file name stored in each channel (Canale::file).
    void setFile(const QString &file) { m_file = file; }
    // Only the channels' code, rate, start and count; the samples are left empty where the
    // format lets that be cheaper than decoding.
    void setSoloIntestazioni(bool solo) { m_soloIntestazioni = solo; }

    QString errorString() const { return m_errore; }
    int errorLine() const { return m_riga; }
    qint64 errorRecord() const { return m_record; }

    // Bounds that keep a hostile file from costing memory or time.
    static constexpr qint64 dimensioneMassima = qint64(2) * 1024 * 1024 * 1024 - 1; // bytes
    static constexpr qint64 campioniMassimi = qint64(48) * 3600 * 1000; // per channel: 48 h at 1000/s
    static constexpr double frequenzaMassima = 10000.0;                 // samples per second
    static constexpr int canaliMassimi = 12;                            // in one read
    static constexpr qsizetype lunghezzaMassimaRiga = 4096;             // bytes

protected:
    virtual bool leggi(QByteArrayView contenuto, std::vector<CanaleLetto> &out) = 0;

    bool errore(const QString &motivo, int riga = 0);
    bool erroreRecord(const QString &motivo, qint64 record);

    QString m_file;
    bool m_soloIntestazioni = false;

private:
    QString m_errore;
    int m_riga = 0;
    qint64 m_record = 0;
};

// miniSEED 2 through libmseed: every encoding it decodes, any number of channels per file;
// the records of one channel are joined in time, and a gap or overlap longer than half a
// sample is refused naming the channel and the time.
class LettoreMiniSeed : public LettoreRegistrazione
{
public:
    QString nome() const override;

protected:
    bool leggi(QByteArrayView contenuto, std::vector<CanaleLetto> &out) override;
};

// SAC binary, either byte order (told by NVHDR = 6), one component per file.
class LettoreSac : public LettoreRegistrazione
{
public:
    QString nome() const override;

protected:
    bool leggi(QByteArrayView contenuto, std::vector<CanaleLetto> &out) override;
};

// SESAME ASCII data format: "KEY = value" header, a "####" line, one row of three values per
// sample.
class LettoreSaf : public LettoreRegistrazione
{
public:
    QString nome() const override;

protected:
    bool leggi(QByteArrayView contenuto, std::vector<CanaleLetto> &out) override;
};

// Plain text of three columns (Z N E, or named by one header row) at a rate the caller gives.
// Separators: blanks, tabs, semicolons or commas; a decimal comma when the separator is not a
// comma.
class LettoreTestoRegistrazione : public LettoreRegistrazione
{
public:
    QString nome() const override;
    void setFrequenza(double frequenza) { m_frequenza = frequenza; }

protected:
    bool leggi(QByteArrayView contenuto, std::vector<CanaleLetto> &out) override;

private:
    double m_frequenza = 0.0;
};

// The reader for a file, chosen by content (miniSEED record header, SAC's NVHDR, SAF's first
// line), then by suffix ("mseed", "miniseed", "ms", "sac", "saf"), else plain text.
std::unique_ptr<LettoreRegistrazione> lettoreRegistrazionePer(QByteArrayView inizio, const QString &suffisso);

// The component a channel code names: the last letter Z or V vertical, N north, E east; 1 north
// and 2 east (as in Z/1/2); also the words UD, NS, EW and their long forms.
std::optional<Componente> componenteDaCodice(const QString &codice);

struct OpzioniLettura
{
    double frequenza = 0.0; // samples per second of a plain-text file (it has none); 0 when not given
    // Channel index (in the order ispezionaRegistrazione lists them) → component; empty: by the
    // channel codes. When given, it names one channel for each of Z, N and E.
    std::map<int, Componente> assegnazione;
};

struct LetturaRegistrazione
{
    std::optional<Registrazione> registrazione;
    QString errore;     // one Italian sentence naming the file; empty on success
    QStringList avvisi; // what was cut to reach the common span, for the user
};

struct IspezioneRegistrazione
{
    QList<Canale> canali; // every channel of the files, in file order then order of appearance
    QString errore;       // empty on success
};

// Reads a recording: one file holding the three channels, or one file per component.
LetturaRegistrazione leggiRegistrazione(const QStringList &file, const OpzioniLettura &o);
// Lists the channels (code, rate, start, samples) without decoding miniSEED or SAC samples; the
// columns of a plain-text file are listed at rate 0 when the caller has none yet.
IspezioneRegistrazione ispezionaRegistrazione(const QStringList &file, const OpzioniLettura &o);
// The three components from channels already read: the mapping, the shared rate, the common
// span. Used by leggiRegistrazione; public for the tests and the fuzz targets.
LetturaRegistrazione componiRegistrazione(std::vector<CanaleLetto> canali, const OpzioniLettura &o);
