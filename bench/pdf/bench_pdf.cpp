// SPDX-License-Identifier: GPL-3.0-or-later
// bench_pdf: time of the PDF report's export (composition and safe write) for the start-up
// inputs and for a report text of about 20 pages. Optional argument: a folder where the two
// PDFs are left for a look.
#include "comandorelazione.h"
#include "ingressi.h"
#include "rapporto.h"
#include "calcoli.h"
#include "ricalcola.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

struct IngressiAvvio : Ingressi
{
    QString testoAltezza() const override { return u"8"_s; }
    QString testoStruttura() const override { return u"altra tipologia"_s; }
    QString testoProf() const override { return u"10"_s; }
    QString testoLitoSup() const override { return u"argille sature scadenti, torbe"_s; }
    QString testoLitoBedrock() const override { return u"sabbie addensate e ghiaie"_s; }
    QString testoVs() const override { return u"100"_s; }
    QString testoVs1() const override { return u"300"_s; }
    float C1() const override { return 0.05f; }
    float AltezzaH() const override { return 8.0f; }
};

double misura(const DatiRelazione &dati, const QString &percorso, int ripetizioni, int *pagine)
{
    QList<double> tempi;
    for (int i = 0; i < ripetizioni; ++i) {
        QElapsedTimer t;
        t.start();
        // The whole export: composition and the safe write.
        if (const auto errore = relazione::esportaPdf(percorso, dati)) {
            std::fprintf(stderr, "%s\n", qPrintable(*errore));
            return -1.0;
        }
        tempi.append(static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    *pagine = relazione::componiPdf(dati).pagine;
    std::sort(tempi.begin(), tempi.end());
    return tempi.at(tempi.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTemporaryDir temporanea;
    const QString cartella = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporanea.path();
    QDir().mkpath(cartella);

    IngressiAvvio ingressi;
    DatiProgetto progetto;
    progetto.committente = u"Comune di Prova"_s;
    progetto.comune = u"Forlì (FC)"_s;
    progetto.tecnico = u"Maria Bianchi"_s;
    bool offerto = true;
    const TestoRapporto testo = componiRapporto(Calcoli(ingressi).Verifica(), testiRapporto(ingressi));

    QTextDocument box;
    box.setDefaultFont(QFont(u"Liberation Sans"_s, 10)); // as the report box has it
    box.setPlainText(testo.testo);
    SorgenteRelazione sorgente{ingressi, &box, progetto, offerto};
    int pagine = 0;
    const double avvio = misura(datiRelazione(sorgente, QDate::currentDate()), cartella + u"/avvio.pdf"_s, 9, &pagine);
    std::printf("PDF, dati di avvio:        %.3f s (%d pagine; mediana di 9)\n", avvio, pagine);

    // The report's text repeated until the document runs to about 20 pages.
    QString lungo;
    for (int i = 0; i < 32; ++i)
        lungo += testo.testo + u"\r\n"_s;
    box.setPlainText(lungo);
    const double venti = misura(datiRelazione(sorgente, QDate::currentDate()), cartella + u"/venti.pdf"_s, 5, &pagine);
    std::printf("PDF, relazione lunga:      %.3f s (%d pagine; mediana di 5)\n", venti, pagine);
    std::printf("obiettivi: sotto 0,5 s e 3 s\n");
    return avvio < 0 || venti < 0 ? 1 : 0;
}
