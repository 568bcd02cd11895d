// SPDX-License-Identifier: GPL-3.0-or-later
#include "ambiente.h"
#include "dialoghi.h"
#include "finestre.h"
#include "frmprincipale.h"
#include "iconasvg.h"
#include "modo.h"
#include "stileprogramma.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Without a display Qt would abort with a message about platform plugins; a user needs to hear
// that this is a desktop program. A platform chosen by environment or by `-platform` counts.
bool haDesktopGrafico(int argc, char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    for (const char *variabile : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(variabile))
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return true;
#endif
}

// For the start-up benchmark: leaves as soon as the window is first on screen, once what its
// exposure asked to paint is painted.
class UscitaAllEsposizione : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        auto *finestra = qobject_cast<QWindow *>(oggetto);
        if (evento->type() == QEvent::Expose && finestra && finestra->isExposed())
            QMetaObject::invokeMethod(this, [] { std::_Exit(0); }, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // The command line's modes (and --help, --version) need no display: they run before any
    // widget. Anything else, a data file to open included, starts the window.
    if (cli::richiesto(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(Dialoghi::titoloApplicazione());
        return cli::principale(QCoreApplication::arguments());
    }

    if (!haDesktopGrafico(argc, argv)) {
        std::fputs("doppia-risonanza: serve un desktop grafico, ma non è stato trovato nessuno schermo "
                   "(DISPLAY e WAYLAND_DISPLAY non sono impostati).\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(Dialoghi::titoloApplicazione());
    QApplication::setDesktopFileName(u"doppia-risonanza"_s);
    QApplication::setStyle(new StileProgramma);
    QApplication::setWindowIcon(iconaSvg(u":/icona.svg"_s));

    // Numbers and dates follow the user's locale; a system without one (C/POSIX) gets the
    // Italian conventions of the interface rather than the bare C locale.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    // The interface is Italian: Qt's own buttons and dialogs too ("Sì", "Annulla").
    QTranslator traduzioneQt;
    if (traduzioneQt.load(QLocale(QLocale::Italian, QLocale::Italy), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduzioneQt);

    StatoCondiviso stato;
    DialoghiQt dialoghi;
    FinestreCaricate finestre;
    Ambiente ambiente{stato, dialoghi, finestre};

    auto *principale = new FrmPrincipale(ambiente);
    finestre.registra(principale);
    principale->show();
    // `doppia-risonanza progetto.tqs` (the file manager's "Apri con"): once the window is up.
    QTimer::singleShot(0, principale, [principale] { principale->apriDaArgomenti(QApplication::arguments()); });
    UscitaAllEsposizione uscita;
    if (qEnvironmentVariableIsSet("DR_ESCI_DOPO_AVVIO"))
        principale->windowHandle()->installEventFilter(&uscita);
    return QApplication::exec();
}
