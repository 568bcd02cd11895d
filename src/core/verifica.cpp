#include "verifica.h"

#include "numeri.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

Grandezza singola(double valore, const QString &grandezza)
{
    const auto risultato = numeri::aSingola(valore);
    if (!risultato)
        return {0.0f, grandezza + u" fuori scala"_s};
    return {*risultato, {}};
}

Grandezza errore(const QString &motivo)
{
    return {0.0f, motivo};
}

} // namespace

bool RisultatoVerifica::haConfrontiMisurati() const
{
    return std::any_of(confronti.cbegin(), confronti.cend(), [](const Confronto &c) { return c.misurato(); });
}

Verdetto RisultatoVerifica::verdettoMostrato() const
{
    if (!haConfrontiMisurati())
        return verdetto;
    // The most severe of the measured comparisons: one building frequency near the ground's is enough.
    Verdetto peggiore = Verdetto::No;
    for (const Confronto &c : confronti) {
        if (!c.misurato() || !c.errore.isEmpty())
            continue;
        if (c.verdetto == Verdetto::Si)
            return Verdetto::Si;
        if (c.verdetto == Verdetto::Incerto)
            peggiore = Verdetto::Incerto;
    }
    return peggiore;
}

namespace verifica {

QString parola(Verdetto v)
{
    switch (v) {
    case Verdetto::Si:
        return u"SI"_s;
    case Verdetto::No:
        return u"NO"_s;
    case Verdetto::Incerto:
        return u"incerto"_s;
    case Verdetto::NonDisponibile:
        break;
    }
    return u"n.d."_s;
}

Grandezza periodoT1(float altezza, float c1)
{
    const double c = c1;
    const double H = altezza;
    if (H < 0)
        return errore(u"Altezza negativa: periodo T1 non calcolabile"_s);
    return singola(c * std::pow(H, 0.75), u"Periodo T1"_s);
}

namespace {

// F1 from the single-precision T1, as the report shows it.
Grandezza frequenzaDaPeriodo(const Grandezza &t1)
{
    if (!t1.ok())
        return t1;
    if (t1.valore == 0.0f)
        return errore(u"Periodo T1 nullo (altezza o C1 pari a 0): F1 non calcolabile"_s);
    return singola(1.0 / static_cast<double>(t1.valore), u"Frequenza F1"_s);
}

} // namespace

Grandezza frequenzaF1(float altezza, float c1)
{
    return frequenzaDaPeriodo(periodoT1(altezza, c1));
}

Grandezza ampiezzaPicco(float vsStrato1, float vsStrato2)
{
    if (!(vsStrato1 > 0.0f))
        return errore(u"Vs del I strato non valida: deve essere maggiore di 0"_s);
    if (!(vsStrato2 > 0.0f))
        return errore(u"Vs del II strato non valida: deve essere maggiore di 0"_s);
    const double rapporto = static_cast<double>(vsStrato2) / static_cast<double>(vsStrato1);
    return singola(10.0 * std::log(rapporto) / std::log(10.0), u"Ampiezza del picco"_s);
}

Grandezza frequenzaFt(float vsStrato1, float profondita)
{
    if (!(vsStrato1 > 0.0f))
        return errore(u"Vs del I strato non valida: deve essere maggiore di 0"_s);
    if (!(profondita > 0.0f))
        return errore(u"Profondità del piano di separazione non valida: deve essere maggiore di 0"_s);
    return singola(static_cast<double>(vsStrato1) / (4.0 * static_cast<double>(profondita)), u"Frequenza Ft"_s);
}

std::optional<std::int16_t> differenzaPercentuale(double ft, double f1, QString *motivo)
{
    const double minore = ft >= f1 ? f1 : ft;
    if (minore == 0.0) {
        if (motivo)
            *motivo = u"Frequenza nulla: differenza percentuale non calcolabile"_s;
        return std::nullopt;
    }
    const double d = ft >= f1 ? (ft - f1) / f1 * 100.0 : (f1 - ft) / ft * 100.0;
    // Round half to even, as the 16-bit conversion of the original rules does.
    const double arrotondato = std::nearbyint(d);
    if (!std::isfinite(arrotondato) || arrotondato < -32768.0 || arrotondato > 32767.0) {
        if (motivo)
            *motivo = u"Differenza percentuale fuori scala"_s;
        return std::nullopt;
    }
    return static_cast<std::int16_t>(arrotondato);
}

Variante variante(float vsStrato1, float vsStrato2)
{
    if (vsStrato2 > vsStrato1)
        return Variante::Normale;
    if (vsStrato2 == vsStrato1)
        return Variante::Omogeneo;
    return Variante::Inversione;
}

Confronto confronta(float fabbricato, float terreno, std::optional<float> sigmaTerreno)
{
    Confronto c;
    c.fabbricato = fabbricato;
    c.terreno = terreno;
    if (!(fabbricato > 0.0f) || !(terreno > 0.0f)) {
        c.errore = u"Frequenza non positiva: confronto non eseguibile"_s;
        return c;
    }
    QString motivo;
    const auto d = differenzaPercentuale(terreno, fabbricato, &motivo);
    if (!d) {
        c.errore = motivo;
        return c;
    }
    c.differenza = *d;
    c.differenzaMinima = c.differenzaMassima = *d;
    c.sottoTerreno = fabbricato < terreno;
    const float sigma = sigmaTerreno.value_or(0.0f);
    if (sigma > 0.0f) {
        // The difference grows with the distance between the two frequencies: its extremes over
        // f0 +- sigma lie at the ends of the range, or at 0 where the range takes in the building.
        const double basso = std::max(static_cast<double>(terreno) - sigma, 1e-6);
        const double alto = static_cast<double>(terreno) + sigma;
        const auto dBasso = differenzaPercentuale(basso, fabbricato);
        const auto dAlto = differenzaPercentuale(alto, fabbricato);
        const std::int16_t massimo = std::max(dBasso.value_or(32767), dAlto.value_or(32767));
        std::int16_t minimo = std::min(dBasso.value_or(32767), dAlto.value_or(32767));
        if (basso <= fabbricato && fabbricato <= alto)
            minimo = 0;
        c.differenzaMinima = std::min(minimo, c.differenza);
        c.differenzaMassima = std::max(massimo, c.differenza);
    }
    if (c.differenzaMinima <= 50 && c.differenzaMassima > 50)
        c.verdetto = Verdetto::Incerto;
    else
        c.verdetto = c.differenza <= 50 ? Verdetto::Si : Verdetto::No;
    return c;
}

RisultatoVerifica calcola(const DatiVerifica &dati, Norma norma)
{
    RisultatoVerifica r;
    r.norma = norma;
    r.variante = variante(dati.vsStrato1, dati.vsStrato2);
    r.T1 = periodoT1(dati.altezza, dati.c1);
    r.F1 = frequenzaDaPeriodo(r.T1);
    r.categoria = categoria::classifica(norma, dati.vsStrato1, dati.vsStrato2, dati.profondita);
    r.A = ampiezzaPicco(dati.vsStrato1, dati.vsStrato2);
    r.Ft = frequenzaFt(dati.vsStrato1, dati.profondita);

    // The first reason in the order the report asks for its values.
    for (const QString *motivo : {&r.T1.errore, &r.F1.errore, &r.categoria.errore, &r.A.errore}) {
        if (!motivo->isEmpty()) {
            r.errore = *motivo;
            break;
        }
    }
    if (r.variante == Variante::Normale) {
        if (r.errore.isEmpty() && !r.Ft.errore.isEmpty())
            r.errore = r.Ft.errore;
        if (r.errore.isEmpty()) {
            QString motivo;
            r.differenza = differenzaPercentuale(r.Ft.valore, r.F1.valore, &motivo);
            r.errore = motivo;
        }
        if (r.differenza)
            r.verdetto = *r.differenza <= 50 ? Verdetto::Si : Verdetto::No;
    }

    const MisureSperimentali &m = dati.misure;
    r.misure = m;
    if (r.ok() && !m.vuote()) {
        // The ground's frequency: measured when there is one, else estimated (normal variant only).
        std::optional<float> terreno = m.f0;
        std::optional<float> sigma = m.f0 ? m.sigmaF0 : std::nullopt;
        if (!terreno && r.variante == Variante::Normale)
            terreno = r.Ft.valore;
        if (terreno) {
            auto aggiungi = [&](Confronto::Fonte fonte, float f) {
                Confronto c = confronta(f, *terreno, sigma);
                c.fonte = fonte;
                c.terrenoMisurato = m.f0.has_value();
                r.confronti.append(c);
            };
            aggiungi(Confronto::Fonte::Stimata, r.F1.valore);
            if (m.f1Longitudinale)
                aggiungi(Confronto::Fonte::Longitudinale, *m.f1Longitudinale);
            if (m.f1Trasversale)
                aggiungi(Confronto::Fonte::Trasversale, *m.f1Trasversale);
        }
    }
    if (!r.ok())
        r.verdetto = Verdetto::NonDisponibile;
    return r;
}

} // namespace verifica
