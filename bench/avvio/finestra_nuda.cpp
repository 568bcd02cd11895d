// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the start-up benchmark: a bare Qt window with one line edit, which leaves as
// soon as it is first on screen, as the program does under DR_ESCI_DOPO_AVVIO.
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWindow>

#include <cstdlib>

namespace {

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
    QApplication app(argc, argv);
    QLineEdit campo;
    campo.show();
    UscitaAllEsposizione uscita;
    campo.windowHandle()->installEventFilter(&uscita);
    return QApplication::exec();
}
