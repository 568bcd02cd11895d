#pragma once

#include <QStringList>

class QIODevice;

// The batch verification from the command line:
//   doppia-risonanza --batch INPUT --output OUTPUT [--geojson FILE] [--norma NTC2008|NTC2018]
//                    [--epsg CODE] [--separatore ...] [--decimale ...] [--codifica ...] [--fine-riga ...]
namespace batch {

// Whether the program's arguments ask for the command line (batch, help or version) rather than
// the window. Looked at before any application object exists.
bool richiesto(int argc, const char *const *argv);

// Runs the command line and returns the exit status: 0 every row computed, 1 some did not,
// 2 usage or I/O error. `uscita` and `ingresso` stand for "-" (standard output and input),
// `errori` receives messages, the progress line (when it is a terminal) and the summary.
int principale(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori, QIODevice *ingresso = nullptr);
// The same on the process's own streams.
int principale(const QStringList &argomenti);

QString testoAiuto();

} // namespace batch
