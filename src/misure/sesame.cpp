// SPDX-License-Identifier: GPL-3.0-or-later
#include "sesame.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr double indefinito = std::numeric_limits<double>::quiet_NaN();

CriterioSesame criterio(QString condizione, double valore, double soglia, bool soddisfatto)
{
    return {std::move(condizione), valore, soglia,
            soddisfatto ? EsitoCriterio::Soddisfatto : EsitoCriterio::NonSoddisfatto};
}

CriterioSesame nonValutabile(QString condizione, double soglia)
{
    return {std::move(condizione), indefinito, soglia, EsitoCriterio::NonValutabile};
}

// Indices of the points with lo <= f <= hi.
std::pair<qsizetype, qsizetype> intervallo(const CurvaHV &curva, double lo, double hi)
{
    const auto inizio = std::lower_bound(curva.frequenze.cbegin(), curva.frequenze.cend(), lo);
    const auto fine = std::upper_bound(curva.frequenze.cbegin(), curva.frequenze.cend(), hi);
    return {inizio - curva.frequenze.cbegin(), fine - curva.frequenze.cbegin()};
}

// The frequency where `valore(i)` is highest among the points with lo <= f <= hi.
template<typename F>
std::optional<double> frequenzaMassimo(const CurvaHV &curva, double lo, double hi, F &&valore)
{
    const auto [inizio, fine] = intervallo(curva, lo, hi);
    std::optional<double> frequenza;
    double massimo = -std::numeric_limits<double>::infinity();
    for (qsizetype i = inizio; i < fine; ++i) {
        const double v = valore(i);
        if (v > massimo) {
            massimo = v;
            frequenza = curva.frequenze.at(i);
        }
    }
    return frequenza;
}

// The smallest A(f) with lo <= f <= hi, NaN when no point lies there.
double minimoMedia(const CurvaHV &curva, double lo, double hi)
{
    const auto [inizio, fine] = intervallo(curva, lo, hi);
    double minimo = indefinito;
    for (qsizetype i = inizio; i < fine; ++i) {
        if (std::isnan(minimo) || curva.media.at(i) < minimo)
            minimo = curva.media.at(i);
    }
    return minimo;
}

} // namespace

std::optional<PiccoHV> cercaPicco(const CurvaHV &curva, double fMin, double fMax)
{
    const auto [inizio, fine] = intervallo(curva, fMin, fMax);
    std::optional<PiccoHV> picco;
    for (qsizetype i = inizio; i < fine; ++i) {
        if (!picco || curva.media.at(i) > picco->A0)
            picco = PiccoHV{curva.frequenze.at(i), curva.media.at(i), i};
    }
    return picco;
}

SoglieSesame soglieSesame(double f0)
{
    if (f0 < 0.2)
        return {0.25 * f0, 3.0};
    if (f0 < 0.5)
        return {0.20 * f0, 2.5};
    if (f0 < 1.0)
        return {0.15 * f0, 2.0};
    if (f0 < 2.0)
        return {0.10 * f0, 1.78};
    return {0.05 * f0, 1.58};
}

int VerificaSesame::affidabilitaSoddisfatti() const
{
    return static_cast<int>(std::count_if(affidabilita.cbegin(), affidabilita.cend(),
                                          [](const CriterioSesame &c) { return c.soddisfatto(); }));
}

int VerificaSesame::chiarezzaSoddisfatti() const
{
    return static_cast<int>(std::count_if(chiarezza.cbegin(), chiarezza.cend(),
                                          [](const CriterioSesame &c) { return c.soddisfatto(); }));
}

QString VerificaSesame::sintesiAffidabilita() const
{
    return u"curva affidabile: %1 su 3"_s.arg(affidabilitaSoddisfatti());
}

QString VerificaSesame::sintesiChiarezza() const
{
    return u"picco chiaro: %1 su 6, ne servono 5"_s.arg(chiarezzaSoddisfatti());
}

VerificaSesame verificaSesame(const CurvaHV &curva, const PiccoHV &picco, const DatiSesame &dati)
{
    VerificaSesame v;
    v.picco = picco;
    const double f0 = picco.f0;
    const double A0 = picco.A0;
    v.soglie = soglieSesame(f0);
    const bool sigma = curva.haSigma() && curva.sigma.size() == curva.size();

    // Reliability.
    if (dati.lw) {
        const double sogliaF0 = 10.0 / *dati.lw;
        v.affidabilita[0] = criterio(u"f0 > 10/lw"_s, f0, sogliaF0, f0 > sogliaF0);
    } else {
        v.affidabilita[0] = nonValutabile(u"f0 > 10/lw"_s, indefinito);
    }
    if (dati.lw && dati.nw) {
        const double nc = *dati.lw * *dati.nw * f0;
        v.affidabilita[1] = criterio(u"nc = lw·nw·f0 > 200"_s, nc, 200.0, nc > 200.0);
    } else {
        v.affidabilita[1] = nonValutabile(u"nc = lw·nw·f0 > 200"_s, 200.0);
    }
    // At exactly 0.5 Hz the stricter bound holds, as for the band thresholds.
    const double sogliaSigma = f0 < 0.5 ? 3.0 : 2.0;
    const QString condizioneSigma = u"σA(f) < %1 per 0,5·f0 ≤ f ≤ 2·f0"_s.arg(f0 < 0.5 ? 3 : 2);
    if (sigma) {
        const auto [inizio, fine] = intervallo(curva, 0.5 * f0, 2.0 * f0);
        double massimo = indefinito;
        for (qsizetype i = inizio; i < fine; ++i)
            massimo = std::isnan(massimo) ? curva.sigma.at(i) : std::max(massimo, curva.sigma.at(i));
        v.affidabilita[2] = criterio(condizioneSigma, massimo, sogliaSigma, massimo < sogliaSigma);
    } else {
        v.affidabilita[2] = nonValutabile(condizioneSigma, sogliaSigma);
    }

    // Clarity.
    const double meta = A0 / 2.0;
    const double sotto = minimoMedia(curva, f0 / 4.0, f0);
    v.chiarezza[0] = criterio(u"A(f) < A0/2 per qualche f tra f0/4 e f0"_s, sotto, meta, sotto < meta);
    const double sopra = minimoMedia(curva, f0, 4.0 * f0);
    v.chiarezza[1] = criterio(u"A(f) < A0/2 per qualche f tra f0 e 4·f0"_s, sopra, meta, sopra < meta);
    v.chiarezza[2] = criterio(u"A0 > 2"_s, A0, 2.0, A0 > 2.0);
    const QString condizionePicchi = u"picchi di A·σA e A/σA entro f0 ± 5 %"_s;
    if (sigma) {
        const double lo = std::min(dati.fMin, f0);
        const double hi = std::max(dati.fMax, f0);
        const auto fPiu = frequenzaMassimo(curva, lo, hi, [&](qsizetype i) {
            return curva.media.at(i) * curva.sigma.at(i);
        });
        const auto fMeno = frequenzaMassimo(curva, lo, hi, [&](qsizetype i) {
            return curva.media.at(i) / curva.sigma.at(i);
        });
        const double scarto = std::max(std::fabs(*fPiu - f0), std::fabs(*fMeno - f0)) / f0;
        v.chiarezza[3] = criterio(condizionePicchi, scarto, 0.05, scarto <= 0.05);
    } else {
        v.chiarezza[3] = nonValutabile(condizionePicchi, 0.05);
    }
    if (dati.sigmaF) {
        v.chiarezza[4] = criterio(u"σf < ε(f0)"_s, *dati.sigmaF, v.soglie.epsilon, *dati.sigmaF < v.soglie.epsilon);
    } else {
        v.chiarezza[4] = nonValutabile(u"σf < ε(f0)"_s, v.soglie.epsilon);
    }
    if (sigma && picco.indice >= 0 && picco.indice < curva.size()) {
        const double s = curva.sigma.at(picco.indice);
        v.chiarezza[5] = criterio(u"σA(f0) < θ(f0)"_s, s, v.soglie.theta, s < v.soglie.theta);
    } else {
        v.chiarezza[5] = nonValutabile(u"σA(f0) < θ(f0)"_s, v.soglie.theta);
    }
    return v;
}
