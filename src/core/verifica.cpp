// SPDX-License-Identifier: GPL-3.0-or-later
#include "verifica.h"

#include "numeri.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A result rounded to single precision, or `fuoriScala` when it does not fit.
float singola(double valore, Motivo fuoriScala, Motivo &motivo)
{
    // Overflow and NaN both give nullopt. The reason is recorded in `motivo`, and 0 stands in as
    // the value.
    const auto risultato = numeri::aSingola(valore);
    if (!risultato) {
        motivo = fuoriScala;
        return 0.0f;
    }
    return *risultato;
}

// Any reason other than Nessuno replaces the value with 0 and attaches the reason's text.
Grandezza grandezza(float valore, Motivo motivo)
{
    if (motivo != Motivo::Nessuno)
        return {0.0f, testoMotivo(motivo)};
    return {valore, {}};
}

float ampiezza(float vsStrato1, float vsStrato2, Motivo &motivo)
{
    // The negated form !(x > 0) rejects zero, negatives and NaN alike.
    if (!(vsStrato1 > 0.0f)) {
        motivo = Motivo::Vs1NonValida;
        return 0.0f;
    }
    if (!(vsStrato2 > 0.0f)) {
        motivo = Motivo::Vs2NonValida;
        return 0.0f;
    }
    const double rapporto = static_cast<double>(vsStrato2) / static_cast<double>(vsStrato1);
    // 10·ln(r)/ln(10) is 10·log10(Vs2/Vs1). For 200 and 800 m/s the ratio is 4, giving about 6.02.
    // The result is negative for an inversion and 0 for equal speeds.
    return singola(10.0 * std::log(rapporto) / std::log(10.0), Motivo::AmpiezzaFuoriScala, motivo);
}

float frequenzaTerreno(float vsStrato1, float profondita, Motivo &motivo)
{
    if (!(vsStrato1 > 0.0f)) {
        motivo = Motivo::Vs1NonValida;
        return 0.0f;
    }
    if (!(profondita > 0.0f)) {
        motivo = Motivo::ProfonditaNonValida;
        return 0.0f;
    }
    // Quarter-wavelength frequency Vs/(4h). For example, 200 m/s over 10 m gives 5 Hz.
    return singola(static_cast<double>(vsStrato1) / (4.0 * static_cast<double>(profondita)), Motivo::FtFuoriScala,
                   motivo);
}

// Relative to the smaller frequency, rounded half to even, in 16 bits.
std::int16_t differenza(double ft, double f1, Motivo &motivo)
{
    // The difference is taken relative to the smaller frequency, so the order does not matter and
    // the result is never negative. Ft=5, F1=4 gives (5−4)/4 = 25%, and Ft=4, F1=5 gives the same
    // 25%.
    const double minore = ft >= f1 ? f1 : ft;
    if (minore == 0.0) {
        motivo = Motivo::FrequenzaNulla;
        return 0;
    }
    const double d = ft >= f1 ? (ft - f1) / f1 * 100.0 : (f1 - ft) / ft * 100.0;
    // Round half to even, as the 16-bit conversion of the original rules does.
    const double arrotondato = std::nearbyint(d);
    // NaN, infinity, or anything outside the int16 range sets the reason instead of overflowing
    // the conversion.
    if (!std::isfinite(arrotondato) || arrotondato < -32768.0 || arrotondato > 32767.0) {
        motivo = Motivo::DifferenzaFuoriScala;
        return 0;
    }
    return static_cast<std::int16_t>(arrotondato);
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
        // Measured comparisons that ended in an error are skipped. If every measured comparison
        // failed, the result is No.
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

Edificio edificio(float altezza, float c1) noexcept
{
    Edificio e;
    const double c = c1;
    const double H = altezza;
    // A NaN height passes this test and reaches pow, where singola rejects the NaN result as
    // T1FuoriScala.
    if (H < 0) {
        e.motivoT1 = e.motivoF1 = Motivo::AltezzaNegativa;
        return e;
    }
    // T1 = C1·H^0.75. For C1 = 0.075 and H = 16 m, 16^0.75 = 8, so T1 = 0.6 s and F1 ≈ 1.667 Hz.
    e.T1 = singola(c * std::pow(H, 0.75), Motivo::T1FuoriScala, e.motivoT1);
    if (e.motivoT1 != Motivo::Nessuno) {
        e.motivoF1 = e.motivoT1;
        return e;
    }
    // F1 from the single-precision T1, as the report shows it.
    if (e.T1 == 0.0f) {
        e.motivoF1 = Motivo::T1Nullo;
        return e;
    }
    e.F1 = singola(1.0 / static_cast<double>(e.T1), Motivo::F1FuoriScala, e.motivoF1);
    return e;
}

Grandezza periodoT1(float altezza, float c1)
{
    const Edificio e = edificio(altezza, c1);
    return grandezza(e.T1, e.motivoT1);
}

Grandezza frequenzaF1(float altezza, float c1)
{
    const Edificio e = edificio(altezza, c1);
    return grandezza(e.F1, e.motivoF1);
}

Grandezza ampiezzaPicco(float vsStrato1, float vsStrato2)
{
    Motivo motivo = Motivo::Nessuno;
    const float v = ampiezza(vsStrato1, vsStrato2, motivo);
    return grandezza(v, motivo);
}

Grandezza frequenzaFt(float vsStrato1, float profondita)
{
    Motivo motivo = Motivo::Nessuno;
    const float v = frequenzaTerreno(vsStrato1, profondita, motivo);
    return grandezza(v, motivo);
}

std::optional<std::int16_t> differenzaPercentuale(double ft, double f1, QString *errore)
{
    Motivo motivo = Motivo::Nessuno;
    const std::int16_t d = differenza(ft, f1, motivo);
    if (motivo == Motivo::Nessuno)
        return d;
    if (errore)
        *errore = testoMotivo(motivo);
    return std::nullopt;
}

Variante variante(float vsStrato1, float vsStrato2)
{
    // The order matters for NaN: with either speed NaN both comparisons are false, so the result
    // is Inversione.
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
    // A zero, negative or NaN frequency stops the comparison. Only the error text is set, and the
    // verdict keeps its default.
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
    // The flag is true when the building's frequency lies below the ground's.
    c.sottoTerreno = fabbricato < terreno;
    const float sigma = sigmaTerreno.value_or(0.0f);
    if (sigma > 0.0f) {
        // The difference grows with the distance between the two frequencies: its extremes over
        // f0 +- sigma lie at the ends of the range, or at 0 where the range takes in the building.
        const double basso = std::max(static_cast<double>(terreno) - sigma, 1e-6);
        const double alto = static_cast<double>(terreno) + sigma;
        const auto dBasso = differenzaPercentuale(basso, fabbricato);
        const auto dAlto = differenzaPercentuale(alto, fabbricato);
        // An end whose difference failed counts as 32767.
        const std::int16_t massimo = std::max(dBasso.value_or(32767), dAlto.value_or(32767));
        std::int16_t minimo = std::min(dBasso.value_or(32767), dAlto.value_or(32767));
        // If the range covers the building's frequency, the difference reaches 0.
        if (basso <= fabbricato && fabbricato <= alto)
            minimo = 0;
        c.differenzaMinima = std::min(minimo, c.differenza);
        c.differenzaMassima = std::max(massimo, c.differenza);
    }
    // In the example, the minimum is 20% and the maximum is 100%. The range straddles 50%, so the
    // verdict is Incerto even though the central 50% alone would give Si.
    if (c.differenzaMinima <= 50 && c.differenzaMassima > 50)
        c.verdetto = Verdetto::Incerto;
    else
        c.verdetto = c.differenza <= 50 ? Verdetto::Si : Verdetto::No;
    return c;
}

Terreno terreno(float vsStrato1, float vsStrato2, float profondita, Norma norma) noexcept
{
    Terreno t;
    t.variante = variante(vsStrato1, vsStrato2);
    t.categoria = categoria::valuta(norma, vsStrato1, vsStrato2, profondita);
    t.A = ampiezza(vsStrato1, vsStrato2, t.motivoA);
    t.Ft = frequenzaTerreno(vsStrato1, profondita, t.motivoFt);
    return t;
}

Stima stima(const Edificio &e, const Terreno &t) noexcept
{
    Stima s;
    // The first reason in the order T1, F1, category, amplitude wins. Later reasons are ignored.
    for (const Motivo m : {e.motivoT1, e.motivoF1, t.categoria.motivo, t.motivoA}) {
        if (m != Motivo::Nessuno) {
            s.motivo = m;
            break;
        }
    }
    // Only the normal variant has a ground frequency. Its Ft reason, the difference and the
    // verdict are considered only here, so the other variants leave the verdict at its default.
    if (t.variante == Variante::Normale) {
        if (s.motivo == Motivo::Nessuno)
            s.motivo = t.motivoFt;
        if (s.motivo == Motivo::Nessuno) {
            s.differenza = differenza(t.Ft, e.F1, s.motivo);
            s.conDifferenza = s.motivo == Motivo::Nessuno;
        }
        if (s.conDifferenza)
            s.verdetto = s.differenza <= 50 ? Verdetto::Si : Verdetto::No;
    }
    return s;
}

RisultatoVerifica calcola(const DatiVerifica &dati, Norma norma)
{
    const Edificio e = edificio(dati.altezza, dati.c1);
    Terreno t = terreno(dati.vsStrato1, dati.vsStrato2, dati.profondita, norma);
    if (dati.profilo) {
        // The profile's fundamental peak is the ground's frequency; without a peak the ground
        // has no resonance to compare, as a homogeneous one.
        const ProfiloVerifica &p = *dati.profilo;
        // With a profile, the category reason from the two-layer input is cleared, because the
        // profile's own classification replaces it.
        t.categoria.motivo = Motivo::Nessuno;
        if (!p.picchi.isEmpty() && p.picchi.first().frequenza > 0.0f) {
            t.variante = Variante::Normale;
            t.Ft = p.picchi.first().frequenza;
            t.motivoFt = Motivo::Nessuno;
            // The amplitude is clamped to at least 1, so A in dB is never negative. An amplitude
            // of 4 gives about 12.04 dB.
            t.A = 20.0f * std::log10(std::max(p.picchi.first().ampiezza, 1.0f));
            t.motivoA = Motivo::Nessuno;
        } else {
            t.variante = Variante::Omogeneo;
            t.A = 0.0f;
            t.motivoA = Motivo::Nessuno;
        }
    }
    const Stima s = stima(e, t);
    RisultatoVerifica r;
    r.norma = norma;
    r.variante = t.variante;
    r.T1 = grandezza(e.T1, e.motivoT1);
    r.F1 = grandezza(e.F1, e.motivoF1);
    r.categoria = dati.profilo ? dati.profilo->categoria : categoria::classificazione(norma, t.categoria);
    r.profilo = dati.profilo;
    r.A = grandezza(t.A, t.motivoA);
    r.Ft = grandezza(t.Ft, t.motivoFt);
    if (s.conDifferenza)
        r.differenza = s.differenza;
    r.verdetto = s.verdetto;
    r.errore = testoMotivo(s.motivo);

    const MisureSperimentali &m = dati.misure;
    r.misure = m;
    // Comparisons are built only when the estimate succeeded and some measurement exists.
    if (r.ok() && !m.vuote()) {
        // The ground's frequency: measured when there is one, else estimated (normal variant only).
        std::optional<float> terreno = m.f0;
        // The uncertainty σ applies only to a measured f0. The estimated Ft is compared without a
        // range.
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
            // The estimated F1 is always the first comparison, followed by the longitudinal and
            // then the transverse measurement when present.
            aggiungi(Confronto::Fonte::Stimata, r.F1.valore);
            if (m.f1Longitudinale)
                aggiungi(Confronto::Fonte::Longitudinale, *m.f1Longitudinale);
            if (m.f1Trasversale)
                aggiungi(Confronto::Fonte::Trasversale, *m.f1Trasversale);
        }
    }
    // Any failure overrides whatever verdict was set, replacing it with NonDisponibile.
    if (!r.ok())
        r.verdetto = Verdetto::NonDisponibile;
    return r;
}

} // namespace verifica
