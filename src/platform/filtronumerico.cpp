#include "filtronumerico.h"

#include "numeri.h"

void filtroNumerico(const QString &testo, int &KeyAscii)
{
    if (KeyAscii == 8 || KeyAscii == 0)
        return;
    const QString candidato = testo + QChar(static_cast<char16_t>(KeyAscii));
    if (!numeri::leggi(candidato))
        KeyAscii = 0;
}
