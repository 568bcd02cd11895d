// SPDX-License-Identifier: GPL-3.0-or-later
// Times one input event of the main window: a key typed into txtVs, whose change event runs a
// complete recompute and rewrites the report and the status bar. Prints median and 99th
// percentile, for the event alone and with the repaint of what it changed.
#include "ambiente.h"
#include "dialoghi.h"
#include "finestre.h"
#include "frmprincipale.h"
#include "richtextbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Every event here is a recompute: the field holds "100" and alternates "1005" and "100".
struct Misura
{
    std::vector<double> evento;
    std::vector<double> conDisegno;
};

double percentile(std::vector<double> valori, double p)
{
    std::sort(valori.begin(), valori.end());
    const auto indice = static_cast<std::size_t>(p * static_cast<double>(valori.size() - 1) + 0.5);
    return valori.at(indice);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    StatoCondiviso stato;
    DialoghiQt dialoghi;
    FinestreCaricate finestre;
    Ambiente ambiente{stato, dialoghi, finestre};
    auto *finestra = new FrmPrincipale(ambiente);
    finestre.registra(finestra);
    finestra->show();
    if (!QTest::qWaitForWindowExposed(finestra))
        return 1;
    auto *txtVs = finestra->findChild<QLineEdit *>(u"txtVs"_s);
    txtVs->setFocus();
    txtVs->end(false);

    const int riscaldamento = 200;
    const int campioni = argc > 1 ? std::max(10, std::atoi(argv[1])) : 4000;
    Misura misura;
    misura.evento.reserve(campioni);
    misura.conDisegno.reserve(campioni);
    QElapsedTimer orologio;
    for (int i = 0; i < riscaldamento + campioni; ++i) {
        const bool aggiungi = i % 2 == 0;
        orologio.start();
        if (aggiungi)
            QTest::keyClick(txtVs, Qt::Key_5);
        else
            QTest::keyClick(txtVs, Qt::Key_Backspace);
        const double evento = static_cast<double>(orologio.nsecsElapsed()) / 1e6;
        // What the event left to do: the repaint of the regions it changed.
        QCoreApplication::processEvents();
        const double conDisegno = static_cast<double>(orologio.nsecsElapsed()) / 1e6;
        if (i >= riscaldamento) {
            misura.evento.push_back(evento);
            misura.conDisegno.push_back(conDisegno);
        }
    }
    if (!finestra->rapporto()->toPlainText().startsWith(u"1.PREMESSA"_s)) {
        std::fprintf(stderr, "the report was not recomputed\n");
        return 1;
    }

    std::printf("input event in txtVs (change -> Ricalcola -> report + status bar), %d samples\n", campioni);
    std::printf("  event alone        median %.3f ms   p99 %.3f ms\n", percentile(misura.evento, 0.5),
                percentile(misura.evento, 0.99));
    std::printf("  event + repaint    median %.3f ms   p99 %.3f ms\n", percentile(misura.conDisegno, 0.5),
                percentile(misura.conDisegno, 0.99));
    delete finestra;
    return 0;
}
