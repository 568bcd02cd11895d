// SPDX-License-Identifier: GPL-3.0-or-later
#include "eventi.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace eventi {

namespace {

class Filtro : public QObject
{
public:
    Filtro(QWidget *controllo, QEvent::Type tipo, std::function<bool(QObject *, QEvent *)> gestore)
        : QObject(controllo), m_tipo(tipo), m_gestore(std::move(gestore))
    {
        controllo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *destinatario, QEvent *evento) override
    {
        return evento->type() == m_tipo && m_gestore(destinatario, evento);
    }

private:
    QEvent::Type m_tipo;
    std::function<bool(QObject *, QEvent *)> m_gestore;
};

bool ragioneDaIgnorare(const QEvent *evento)
{
    const auto ragione = static_cast<const QFocusEvent *>(evento)->reason();
    return ragione == Qt::PopupFocusReason || ragione == Qt::ActiveWindowFocusReason;
}

} // namespace

int codiceTasto(int tasto, const QString &testo, Qt::KeyboardModifiers modificatori)
{
    if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter)
        return 13;
    if (tasto == Qt::Key_Backspace)
        return 8;
    if (testo.isEmpty() || (modificatori & Qt::ControlModifier && !(modificatori & Qt::AltModifier)))
        return 0;
    const QChar carattere = testo.front();
    if (carattere.category() == QChar::Other_Control || carattere.unicode() == 0x7f)
        return 0;
    return carattere.unicode();
}

void suTasto(QWidget *controllo, GestoreTasto gestore)
{
    new Filtro(controllo, QEvent::KeyPress,
               [gestore = std::move(gestore), sostituisce = false](QObject *destinatario, QEvent *evento) mutable {
        // The replacement typed below comes back through this filter: it is already judged.
        if (sostituisce)
            return false;
        const auto *tasto = static_cast<QKeyEvent *>(evento);
        int KeyAscii = codiceTasto(tasto->key(), tasto->text(), tasto->modifiers());
        if (KeyAscii == 0)
            return false;
        const int originale = KeyAscii;
        gestore(KeyAscii);
        if (KeyAscii == originale)
            return false;
        if (KeyAscii != 0) {
            const QString carattere(QChar(static_cast<char16_t>(KeyAscii)));
            QKeyEvent sostituto(QEvent::KeyPress, carattere.toUpper().front().unicode(), tasto->modifiers(), carattere,
                                tasto->isAutoRepeat());
            sostituisce = true;
            QCoreApplication::sendEvent(destinatario, &sostituto);
            sostituisce = false;
        }
        return true;
    });
}

void suFocusIn(QWidget *controllo, GestoreFocus gestore)
{
    new Filtro(controllo, QEvent::FocusIn, [gestore = std::move(gestore)](QObject *, QEvent *evento) {
        if (!ragioneDaIgnorare(evento))
            gestore();
        return false;
    });
}

void suFocusOut(QWidget *controllo, GestoreFocus gestore)
{
    new Filtro(controllo, QEvent::FocusOut, [gestore = std::move(gestore)](QObject *, QEvent *evento) {
        if (!ragioneDaIgnorare(evento))
            gestore();
        return false;
    });
}

} // namespace eventi
