// SPDX-License-Identifier: GPL-3.0-or-later
#include "scritturahv.h"

#include "filesicuro.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Ten significant digits: more than the seven a reader of the format expects, and QByteArray's
// formatting never uses a decimal comma.
QByteArray numero(double v)
{
    return QByteArray::number(v, 'g', 10);
}

struct Punto
{
    double f, media, minimo, massimo;
};

Punto punto(const CurvaHV &c, qsizetype i)
{
    const double a = c.media.at(i);
    const double s = c.haSigma() ? c.sigma.at(i) : 1.0;
    return {c.frequenze.at(i), a, a / s, a * s};
}

} // namespace

QByteArray testoGeopsy(const EsportazioneHV &e)
{
    QByteArray t;
    t += "# GEOPSY output version 1.1 (Doppia Risonanza)\n";
    if (e.finestre)
        t += "# Number of windows\t" + QByteArray::number(*e.finestre) + '\n';
    if (e.f0Media)
        t += "# f0 from average\t" + numero(*e.f0Media) + '\n';
    // The reader takes mean - σf and mean + σf as a lognormal range unless they sit evenly about
    // the mean, and refuses a lower bound at or below zero: such a σf is left out.
    if (e.f0Finestre && *e.f0Finestre > 0.0) {
        const double s = e.sigmaF.value_or(0.0);
        if (*e.f0Finestre - s > 0.0)
            t += "# f0 from windows\t" + numero(*e.f0Finestre) + '\t' + numero(*e.f0Finestre - s) + '\t'
                 + numero(*e.f0Finestre + s) + '\n';
    }
    if (e.A0)
        t += "# Peak amplitude\t" + numero(*e.A0) + '\n';
    t += "# Frequency\tAverage\tMin\tMax\n";
    for (qsizetype i = 0; i < e.curva.size(); ++i) {
        const Punto p = punto(e.curva, i);
        t += numero(p.f) + '\t' + numero(p.media) + '\t' + numero(p.minimo) + '\t' + numero(p.massimo) + '\n';
    }
    return t;
}

QByteArray testoCsvHV(const EsportazioneHV &e)
{
    QByteArray t = "frequenza,media,minimo,massimo\n";
    for (qsizetype i = 0; i < e.curva.size(); ++i) {
        const Punto p = punto(e.curva, i);
        t += numero(p.f) + ',' + numero(p.media) + ',' + numero(p.minimo) + ',' + numero(p.massimo) + '\n';
    }
    return t;
}

std::optional<QString> salvaCurvaHV(const QString &percorso, const EsportazioneHV &e, FormatoHV formato)
{
    return scriviFileSicuro(percorso, formato == FormatoHV::Csv ? testoCsvHV(e) : testoGeopsy(e));
}
