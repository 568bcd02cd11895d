// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QIODevice;

// The command line's modes: each is a table (name, synopsis, options, run function) that the
// parser, --help, --version and the manual page doppia-risonanza(1) are all made from.
// Adding a mode: one file modo_<nome>.cpp defining `const cli::Modo &modo<Nome>()` (CMake picks
// up modo_*.cpp by itself), and one line DR_MODO(modo<Nome>) in modi.inc.
namespace cli {

struct Opzione
{
    QString nome;        // "--output"
    QString breve;       // "-o"; empty: none
    QString valore;      // the value's placeholder ("FILE"); empty: the option takes none
    QString descrizione; // Italian, without a final full stop
    QString predefinito; // the default, as shown; empty: none
    QString seManca;     // the message when it is missing; empty: the option may be left out
    // The value's check: the Italian error, or nothing. Run as the arguments are read, in order.
    std::function<std::optional<QString>(const QString &valore)> controllo;
    // One or more values: every argument after it that is not an option, up to the next one
    // ("--hv A B C --output D"). Each value goes through `controllo`.
    bool piuValori = false;
};

// A paragraph of a mode's description, or a list of items ("altezza" - "m") under a title.
struct Sezione
{
    QString titolo; // for --help a line ending in ":", for the manual page a subsection
    QString testo;  // one paragraph, unwrapped
    QList<std::pair<QString, QString>> voci;
};

// The run function: the whole argument list (program name first), the program's standard
// output and error, and its standard input (null: the process's own). Returns 0, 1 or 2.
using Esecuzione = int (*)(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori, QIODevice *ingresso);

struct Modo
{
    QString nome;           // "--batch": the option choosing the mode, also the first of `opzioni`
    QString uso;            // "--batch INGRESSO --output USCITA [opzioni]"
    QString sintesi;        // one line, Italian
    QList<Opzione> opzioni;
    QList<Sezione> sezioni; // what the mode reads and writes, for --help and the manual page
    QString esempio;        // a shell session for the manual page's ESEMPI; empty: none
    Esecuzione esegui = nullptr;
};

// Every mode, in the order --help lists them.
const QList<const Modo *> &modi();

// The arguments read against a mode's table (and the options every mode has).
struct Lettura
{
    std::optional<QString> errore; // Italian, for "doppia-risonanza: <errore>"
    bool aiuto = false;
    bool versione = false;
    QHash<QString, QString> valori; // by the option's long name; the last one given wins
    QHash<QString, QStringList> elenchi; // an option taking more values: all of them, in order

    bool ha(const QString &nome) const { return valori.contains(nome); }
    QString valore(const QString &nome) const { return valori.value(nome); }
    QStringList valoriDi(const QString &nome) const { return elenchi.value(nome); }
};

// `modo` null: only --help and --version are known.
Lettura leggi(const Modo *modo, const QStringList &argomenti);

// Whether the arguments ask for the command line rather than the window: a mode's name,
// --help or --version. Looked at before any application object exists.
bool richiesto(int argc, const char *const *argv);

// Chooses the mode and runs it; --help and --version. 2 on a usage error.
int principale(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori, QIODevice *ingresso = nullptr);
// The same on the process's own streams.
int principale(const QStringList &argomenti);

QString testoAiuto();
QString testoVersione();
// The manual page doppia-risonanza(1), in troff.
QString manuale();

// Helpers for the modes' run functions.
void scrivi(QIODevice &dispositivo, const QString &testo);
// "doppia-risonanza: <errore>" and the hint to --help on `errori`; returns 2.
int erroreUso(QIODevice &errori, const QString &errore);

} // namespace cli
