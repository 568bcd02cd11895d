// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialettocsv.h"
#include "norma.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

class QIODevice;

// The verification of a whole table of buildings: a CSV file in, the same rows with the results
// out (and a GeoJSON of the points when the table has coordinates). Streams in constant memory.
namespace batch {

struct Opzioni
{
    Norma norma = Norma::NTC2008;
    SceltaDialetto dialetto;
    std::optional<int> epsg; // GeoJSON coordinates' reference system; none: longitude/latitude
    int righeAnteprima = 0;  // output rows kept in the summary for a preview
};

struct Avanzamento
{
    qint64 byteLetti = 0;
    qint64 byteTotali = -1; // -1: unknown (a pipe)
    qint64 righe = 0;
    double secondi = 0.0;
};

struct Notifiche
{
    // At most ten times a second, and once at the end.
    std::function<void(const Avanzamento &)> avanzamento;
    // A line skipped as malformed: its number and the reason.
    std::function<void(qint64 riga, const QString &motivo)> scartata;
    const std::atomic<bool> *annulla = nullptr;
};

struct Riepilogo
{
    qint64 righe = 0; // data rows verified, skipped lines excluded
    qint64 si = 0;
    qint64 no = 0;
    qint64 incerto = 0;
    qint64 nonDisponibili = 0; // verdict n.d., with or without an error
    qint64 conErrore = 0;      // rows that did not compute
    qint64 scartate = 0;       // malformed lines
    qint64 byte = 0;           // bytes read
    double secondi = 0.0;
    Dialetto dialetto;
    QString errore;      // why the run stopped (I/O, header); empty when it went through
    bool annullato = false;
    QStringList intestazione;      // of the output, with a preview
    QList<QStringList> anteprima;  // the first output rows

    // 0: every row computed; 1: some did not, or lines were skipped; 2: usage or I/O error.
    int stato() const;
    // The counts in Italian, for stderr and the window.
    QString testo() const;
};

// Column names the output adds, under a rule set.
QStringList colonneRisultato(Norma norma);

// Reads `ingresso` to its end and writes `uscita` (and `geojson` when not null). Nothing is
// committed here: the caller owns the devices (see verificaFile).
Riepilogo verifica(QIODevice &ingresso, QIODevice &uscita, QIODevice *geojson, const Opzioni &opzioni,
                   const Notifiche &notifiche = {});

struct Percorsi
{
    QString ingresso; // "-": standard input
    QString uscita;   // "-": standard output
    QString geojson;  // empty: none; "-": standard output
};

// The same on files: each output goes through a temporary file that replaces the target only
// when the run completed; a run that fails or is cancelled leaves no output file behind.
// `stdin`/`stdout` stand for "-" (the process's own streams when null).
Riepilogo verificaFile(const Percorsi &percorsi, const Opzioni &opzioni, const Notifiche &notifiche = {},
                       QIODevice *ingressoStandard = nullptr, QIODevice *uscitaStandard = nullptr);

} // namespace batch
