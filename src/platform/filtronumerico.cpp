// SPDX-License-Identifier: GPL-3.0-or-later
#include "filtronumerico.h"

#include "numeri.h"

#include <QLineEdit>
#include <QLocale>

void limitaCampoNumerico(QLineEdit *campo)
{
    if (campo)
        campo->setMaxLength(lunghezzaMassimaNumero);
}

void separatoreDecimale(const QString &testo, int &KeyAscii)
{
    if (KeyAscii != u'.' && KeyAscii != u',')
        return;
    const QString decimale = QLocale().decimalPoint();
    if (decimale.size() != 1 || decimale.front().unicode() == KeyAscii)
        return;
    if (numeri::leggi(testo + decimale))
        KeyAscii = decimale.front().unicode();
}

void filtroNumerico(const QString &testo, int &KeyAscii)
{
    if (KeyAscii == 8 || KeyAscii == 0)
        return;
    separatoreDecimale(testo, KeyAscii);
    const QString candidato = testo + QChar(static_cast<char16_t>(KeyAscii));
    if (!numeri::leggi(candidato))
        KeyAscii = 0;
}
