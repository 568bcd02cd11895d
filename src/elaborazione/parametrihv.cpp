// SPDX-License-Identifier: GPL-3.0-or-later
#include "parametrihv.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// QString::number always writes a point; the shortest text that reads back the same double.
QString numero(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> leggiNumero(const QString &testo)
{
    bool ok = false;
    const double v = testo.trimmed().toDouble(&ok); // C locale: a point, never a comma
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

const char *nomeOrizzontale(Orizzontale o)
{
    switch (o) {
    case Orizzontale::MediaQuadratica:
        return "quadratica";
    case Orizzontale::MediaGeometrica:
        return "geometrica";
    case Orizzontale::Azimut:
        return "azimut";
    }
    return "quadratica";
}

} // namespace

QList<std::pair<QString, QString>> ParametriHV::chiavi() const
{
    const auto sino = [](bool b) { return b ? u"1"_s : u"0"_s; };
    return {
        {u"hv.finestra"_s, numero(lunghezzaFinestra)},
        {u"hv.sovrapposizione"_s, numero(sovrapposizione)},
        {u"hv.antitrigger"_s, sino(antitrigger)},
        {u"hv.sta"_s, numero(sta)},
        {u"hv.lta"_s, numero(lta)},
        {u"hv.stalta.min"_s, numero(staLtaMin)},
        {u"hv.stalta.max"_s, numero(staLtaMax)},
        {u"hv.tukey"_s, numero(tukey)},
        {u"hv.orizzontale"_s, QString::fromLatin1(nomeOrizzontale(orizzontale))},
        {u"hv.azimut"_s, numero(azimut)},
        {u"hv.banda"_s, numero(banda)},
        {u"hv.fmin"_s, numero(fMin)},
        {u"hv.fmax"_s, numero(fMax)},
        {u"hv.punti"_s, QString::number(punti)},
        {u"hv.picco.min"_s, numero(piccoMin)},
        {u"hv.picco.max"_s, numero(piccoMax)},
        {u"hv.rifiuto"_s, sino(rifiutoFrequenza)},
        {u"hv.rifiuto.n"_s, numero(rifiutoN)},
    };
}

std::optional<ParametriHV> ParametriHV::daChiavi(const QList<std::pair<QString, QString>> &chiavi, QString *errore)
{
    ParametriHV p;
    const std::pair<QString, double *> numeri[] = {
        {u"hv.finestra"_s, &p.lunghezzaFinestra}, {u"hv.sovrapposizione"_s, &p.sovrapposizione},
        {u"hv.sta"_s, &p.sta},                    {u"hv.lta"_s, &p.lta},
        {u"hv.stalta.min"_s, &p.staLtaMin},       {u"hv.stalta.max"_s, &p.staLtaMax},
        {u"hv.tukey"_s, &p.tukey},                {u"hv.azimut"_s, &p.azimut},
        {u"hv.banda"_s, &p.banda},                {u"hv.fmin"_s, &p.fMin},
        {u"hv.fmax"_s, &p.fMax},                  {u"hv.picco.min"_s, &p.piccoMin},
        {u"hv.picco.max"_s, &p.piccoMax},         {u"hv.rifiuto.n"_s, &p.rifiutoN},
    };
    const std::pair<QString, bool *> interruttori[] = {
        {u"hv.antitrigger"_s, &p.antitrigger}, {u"hv.rifiuto"_s, &p.rifiutoFrequenza}};

    const auto sbagliato = [errore](const QString &chiave, const QString &valore) {
        if (errore)
            *errore = u"Valore non valido per %1: \"%2\""_s.arg(chiave, valore);
        return std::nullopt;
    };

    for (const auto &[chiave, valore] : chiavi) {
        bool noto = false;
        for (const auto &[nome, campo] : numeri) {
            if (chiave != nome)
                continue;
            noto = true;
            const std::optional<double> v = leggiNumero(valore);
            if (!v)
                return sbagliato(chiave, valore);
            *campo = *v;
        }
        for (const auto &[nome, campo] : interruttori) {
            if (chiave != nome)
                continue;
            noto = true;
            const QString v = valore.trimmed();
            if (v == u"1"_s)
                *campo = true;
            else if (v == u"0"_s)
                *campo = false;
            else
                return sbagliato(chiave, valore);
        }
        if (noto)
            continue;
        if (chiave == u"hv.punti"_s) {
            bool ok = false;
            const int n = valore.trimmed().toInt(&ok);
            if (!ok)
                return sbagliato(chiave, valore);
            p.punti = n;
        } else if (chiave == u"hv.orizzontale"_s) {
            const QString v = valore.trimmed();
            if (v == u"quadratica"_s)
                p.orizzontale = Orizzontale::MediaQuadratica;
            else if (v == u"geometrica"_s)
                p.orizzontale = Orizzontale::MediaGeometrica;
            else if (v == u"azimut"_s)
                p.orizzontale = Orizzontale::Azimut;
            else
                return sbagliato(chiave, valore);
        }
    }
    if (errore)
        errore->clear();
    return p;
}

QString ParametriHV::verifica(double fs) const
{
    if (!(fs > 0.0) || !std::isfinite(fs))
        return u"Frequenza di campionamento non valida."_s;
    if (!(lunghezzaFinestra > 0.0))
        return u"La lunghezza della finestra deve essere positiva."_s;
    const double n = std::round(lunghezzaFinestra * fs);
    if (n < 4.0)
        return u"La finestra è troppo corta: meno di 4 campioni."_s;
    if (!(sovrapposizione >= 0.0 && sovrapposizione < 100.0))
        return u"La sovrapposizione deve essere almeno 0 e meno di 100 %."_s;
    if (std::round(n * (1.0 - sovrapposizione / 100.0)) < 1.0)
        return u"La sovrapposizione è troppo alta per questa finestra."_s;
    if (antitrigger) {
        if (!(sta > 0.0) || !(lta > sta))
            return u"Antitrigger: serve 0 < STA < LTA."_s;
        if (!(staLtaMin >= 0.0) || !(staLtaMax > staLtaMin))
            return u"Antitrigger: serve 0 ≤ minimo < massimo del rapporto STA/LTA."_s;
    }
    if (!(tukey >= 0.0 && tukey <= 1.0))
        return u"Il parametro della finestra di Tukey deve stare tra 0 e 1."_s;
    if (orizzontale == Orizzontale::Azimut && !std::isfinite(azimut))
        return u"Azimut non valido."_s;
    if (!(banda > 0.0))
        return u"La banda di Konno-Ohmachi deve essere positiva."_s;
    if (punti < 2 || punti > puntiMassimi)
        return u"Le frequenze in uscita devono essere da 2 a %1."_s.arg(puntiMassimi);
    if (!(fMin > 0.0) || !(fMax > fMin))
        return u"Serve 0 < frequenza minima < frequenza massima."_s;
    const double df = fs / n;
    if (fMin < df)
        return u"La frequenza minima (%1 Hz) è sotto il passo di frequenza della finestra (%2 Hz)."_s
            .arg(numero(fMin), numero(df));
    // The last bin of an odd-length window lies below Nyquist.
    const double ultima = std::floor(n / 2.0) * df;
    if (fMax > ultima)
        return u"La frequenza massima (%1 Hz) supera l'ultima dello spettro della finestra (%2 Hz)."_s.arg(numero(fMax), numero(ultima));
    if (!(piccoMax > piccoMin) || piccoMax < fMin || piccoMin > fMax)
        return u"L'intervallo di ricerca del picco non incontra quello delle frequenze in uscita."_s;
    if (rifiutoFrequenza && !(rifiutoN > 0.0))
        return u"Il rifiuto in frequenza vuole n positivo."_s;
    return {};
}
