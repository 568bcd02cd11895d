// SPDX-License-Identifier: GPL-3.0-or-later
// Times one edit of a cell of a 30-layer profile in the "Profilo Vs" window: the Vs typed into the
// open editor and committed with Enter, which rereads the table, recomputes the transfer function
// and redraws both drawings. Prints median and 99th percentile, for the event alone and with the
// repaint, as bench_inputs does for the main window.
#include "ambiente.h"
#include "dialoghi.h"
#include "finestre.h"
#include "frmprofilovs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The thread's CPU time: on a shared machine the wall clock also counts the other programs' turns.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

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
    auto *finestra = new FrmProfiloVs(ambiente);
    profilo::Profilo p;
    for (int i = 0; i < 30; ++i) {
        profilo::Strato s;
        s.spessore = 1.0 + (i % 4);
        s.vs = 120.0 + 15.0 * i;
        s.smorzamento = 1.0 + (i % 3);
        p.strati.append(s);
    }
    p.semispazio.vs = 1100.0;
    finestra->setProfilo(p, false);
    finestra->show();
    finestra->activateWindow();
    if (!QTest::qWaitForWindowActive(finestra))
        return 1;
    auto *tabella = finestra->findChild<QTableWidget *>(u"tblStrati"_s);

    const int riscaldamento = 20;
    const int campioni = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    std::vector<double> evento;
    std::vector<double> conDisegno;
    std::vector<double> cpu;
    QElapsedTimer orologio;
    for (int i = 0; i < riscaldamento + campioni; ++i) {
        // The editor opened and the new value typed before the clock starts: the clock times the
        // commit, which is the input event that changes the profile.
        tabella->setCurrentCell(12, FrmProfiloVs::ColVs);
        tabella->editItem(tabella->item(12, FrmProfiloVs::ColVs));
        QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor) {
            std::fprintf(stderr, "no cell editor\n");
            return 1;
        }
        editor->setText(i % 2 == 0 ? u"305"_s : u"300"_s);
        const double inizio = cpuMs();
        orologio.start();
        QTest::keyClick(editor, Qt::Key_Return);
        const double e = static_cast<double>(orologio.nsecsElapsed()) / 1e6;
        QCoreApplication::processEvents();
        const double d = static_cast<double>(orologio.nsecsElapsed()) / 1e6;
        const double c = cpuMs() - inizio;
        if (i >= riscaldamento) {
            cpu.push_back(c);
            evento.push_back(e);
            conDisegno.push_back(d);
        }
    }
    if (!finestra->profilo() || finestra->funzione().vuota()) {
        std::fprintf(stderr, "the profile was not recomputed\n");
        return 1;
    }
    std::printf("cell edit in a 30-layer profile (commit -> table read -> transfer function -> two drawings), %d samples\n",
                campioni);
    std::printf("  event alone        median %.3f ms   p99 %.3f ms\n", percentile(evento, 0.5), percentile(evento, 0.99));
    std::printf("  event + repaint    median %.3f ms   p99 %.3f ms\n", percentile(conDisegno, 0.5),
                percentile(conDisegno, 0.99));
    std::printf("  event + repaint, CPU time of the GUI thread  median %.3f ms   p99 %.3f ms\n", percentile(cpu, 0.5),
                percentile(cpu, 0.99));
    delete finestra;
    return 0;
}
