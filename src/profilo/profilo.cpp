// SPDX-License-Identifier: GPL-3.0-or-later
#include "profilo.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

using namespace Qt::StringLiterals;

namespace profilo {

namespace {

bool positivo(double v)
{
    return std::isfinite(v) && v > 0.0;
}

} // namespace

QString nomeColonna(Colonna c)
{
    switch (c) {
    case Colonna::Spessore:
        return u"Spessore (m)"_s;
    case Colonna::Vs:
        return u"Vs (m/s)"_s;
    case Colonna::Gamma:
        return u"γ (kN/m³)"_s;
    case Colonna::Smorzamento:
        return u"ξ (%)"_s;
    case Colonna::Litologia:
        break;
    }
    return u"Litologia"_s;
}

QList<Difetto> difetti(const Profilo &p)
{
    QList<Difetto> elenco;
    if (p.strati.isEmpty())
        elenco.append({-1, Colonna::Spessore, u"Il profilo non ha strati sopra il semispazio"_s});
    const int n = static_cast<int>(p.strati.size());
    for (int i = 0; i <= n; ++i) {
        const bool semispazio = i == n;
        const Strato &s = semispazio ? p.semispazio : p.strati.at(i);
        if (!semispazio && !positivo(s.spessore))
            elenco.append({i, Colonna::Spessore, u"lo spessore deve essere un numero maggiore di 0"_s});
        if (!positivo(s.vs))
            elenco.append({i, Colonna::Vs, u"la velocità Vs deve essere un numero maggiore di 0"_s});
        if (!positivo(s.gamma))
            elenco.append({i, Colonna::Gamma, u"il peso di volume deve essere un numero maggiore di 0"_s});
        if (!std::isfinite(s.smorzamento) || s.smorzamento < 0.0 || s.smorzamento > smorzamentoMassimo)
            elenco.append({i, Colonna::Smorzamento, u"lo smorzamento deve essere compreso tra 0 e 50 %"_s});
    }
    return elenco;
}

QString descrivi(const QList<Difetto> &d)
{
    QStringList righe;
    for (const Difetto &x : d) {
        if (x.riga < 0) {
            righe.append(x.testo);
            continue;
        }
        righe.append(u"Strato %1, %2: %3"_s.arg(x.riga + 1).arg(nomeColonna(x.colonna), x.testo));
    }
    return righe.join(u'\n');
}

std::vector<categoria::StratoVs> stratiVs(const Profilo &p)
{
    std::vector<categoria::StratoVs> v;
    v.reserve(static_cast<std::size_t>(p.strati.size()) + 1);
    for (const Strato &s : p.strati)
        v.push_back({static_cast<float>(s.spessore), static_cast<float>(s.vs)});
    v.push_back({0.0f, static_cast<float>(p.semispazio.vs)});
    return v;
}

Velocita velocita(const Profilo &p, Norma norma)
{
    const std::vector<categoria::StratoVs> strati = stratiVs(p);
    Velocita v;
    const categoria::Valutazione v2008 = categoria::valuta(Norma::NTC2008, strati);
    const categoria::Valutazione v2018 = categoria::valuta(Norma::NTC2018, strati);
    v.vs30 = v2008.vsEquivalente;
    v.vsEq = v2018.vsEquivalente;
    v.profonditaH = v2018.profonditaH;
    v.valutazione = norma == Norma::NTC2018 ? v2018 : v2008;
    v.categoria = categoria::classificazione(norma, v.valutazione);
    return v;
}

double frequenzaPercorso(const Profilo &p)
{
    double tempi = 0.0;
    for (const Strato &s : p.strati)
        tempi += s.spessore / s.vs;
    return 1.0 / (4.0 * tempi);
}

std::vector<double> frequenze(const Griglia &g)
{
    std::vector<double> f(static_cast<std::size_t>(std::max(g.punti, 0)));
    if (f.empty())
        return f;
    if (f.size() == 1) {
        f[0] = g.minima;
        return f;
    }
    const double passo = std::log(g.massima / g.minima) / static_cast<double>(f.size() - 1);
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i] = g.minima * std::exp(passo * static_cast<double>(i));
    f.back() = g.massima;
    return f;
}

namespace {

// What each interface needs at every frequency, worked out once: the layer's delay h / Vs*
// (complex) and the impedance ratio α* = ρ Vs* / (ρ Vs*) of the layer to the one below it.
struct Interfaccia
{
    double ritardoRe, ritardoIm;
    double alfaRe, alfaIm;
};

std::complex<double> vsComplessa(const Strato &s)
{
    // G* = G (1 + 2iξ), so Vs* = Vs √(1 + 2iξ).
    return s.vs * std::sqrt(std::complex<double>(1.0, 2.0 * s.smorzamento / 100.0));
}

std::vector<Interfaccia> interfacce(const Profilo &p)
{
    std::vector<Interfaccia> v;
    v.reserve(static_cast<std::size_t>(p.strati.size()));
    const int n = static_cast<int>(p.strati.size());
    for (int i = 0; i < n; ++i) {
        const Strato &s = p.strati.at(i);
        const Strato &sotto = i + 1 < n ? p.strati.at(i + 1) : p.semispazio;
        const std::complex<double> vs = vsComplessa(s);
        const std::complex<double> ritardo = s.spessore / vs;
        // Densities are unit weights over g: the ratio needs the weights only.
        const std::complex<double> alfa = (s.gamma * vs) / (sotto.gamma * vsComplessa(sotto));
        v.push_back({ritardo.real(), ritardo.imag(), alfa.real(), alfa.imag()});
    }
    return v;
}

// sin and cos of a phase of at most some thousands of radians: reduced to ±π/4 by π/2 in two
// parts (the first exact in 33 bits, so k·π/2 is exact up to k = 2²⁰), then Taylor series to the
// 17th power, below 1e-17 there. The library's sincos was half the time of the whole curve.
inline void senoCoseno(double x, double &seno, double &coseno)
{
    constexpr double dueSuPi = 0.63661977236758134308;
    constexpr double pmAlto = 1.57079632673412561417e+00;
    constexpr double pmBasso = 6.07710050650619224932e-11;
    if (!(x >= 0.0 && x < 1e5)) {
        seno = std::sin(x);
        coseno = std::cos(x);
        return;
    }
    const double k = std::floor(x * dueSuPi + 0.5);
    const double r = (x - k * pmAlto) - k * pmBasso;
    const double z = r * r;
    // 1/3!, 1/5!, ... and 1/2!, 1/4!, ...
    const double s = r * (1.0 + z * (-1.0 / 6.0 + z * (1.0 / 120.0 + z * (-1.0 / 5040.0 + z * (1.0 / 362880.0 + z * (-1.0 / 39916800.0 + z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))))));
    const double c = 1.0 + z * (-0.5 + z * (1.0 / 24.0 + z * (-1.0 / 720.0 + z * (1.0 / 40320.0 + z * (-1.0 / 3628800.0 + z * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0))))))));
    switch (static_cast<long long>(k) & 3) {
    case 0:
        seno = s;
        coseno = c;
        break;
    case 1:
        seno = c;
        coseno = -s;
        break;
    case 2:
        seno = -s;
        coseno = -c;
        break;
    default:
        seno = -c;
        coseno = s;
        break;
    }
}

// The upgoing and downgoing amplitudes carried from the free surface (A = B = 1) down to the
// half-space; the surface moves by 2, the outcropping half-space by 2 A. Written out in real
// arithmetic: the complex operators' checks for infinities cost more than the sums themselves.
double amplificazione(const std::vector<Interfaccia> &ii, double frequenza)
{
    const double omega = 2.0 * std::numbers::pi * frequenza;
    double aRe = 1.0, aIm = 0.0, bRe = 1.0, bIm = 0.0;
    for (const Interfaccia &x : ii) {
        // e^{iωc} with c = a + ib: e^{-ωb} (cos ωa + i sin ωa); its inverse e^{ωb} (cos ωa - i sin ωa).
        const double fase = omega * x.ritardoRe;
        double s = 0.0, c = 0.0;
        senoCoseno(fase, s, c);
        const double crescita = std::exp(-omega * x.ritardoIm);
        const double inversa = 1.0 / crescita;
        const double eRe = crescita * c, eIm = crescita * s;
        const double iRe = c * inversa, iIm = -s * inversa;
        // A e^{iωc} and B e^{-iωc}
        const double pRe = aRe * eRe - aIm * eIm, pIm = aRe * eIm + aIm * eRe;
        const double qRe = bRe * iRe - bIm * iIm, qIm = bRe * iIm + bIm * iRe;
        // α (P - Q)
        const double dRe = pRe - qRe, dIm = pIm - qIm;
        const double tRe = x.alfaRe * dRe - x.alfaIm * dIm, tIm = x.alfaRe * dIm + x.alfaIm * dRe;
        const double sRe = pRe + qRe, sIm = pIm + qIm;
        aRe = 0.5 * (sRe + tRe);
        aIm = 0.5 * (sIm + tIm);
        bRe = 0.5 * (sRe - tRe);
        bIm = 0.5 * (sIm - tIm);
    }
    return 1.0 / std::hypot(aRe, aIm);
}

// The maximum of the function between two frequencies around a sampled peak, by golden section on
// the logarithm of the frequency: the sampled peak is off by up to half a grid step.
Picco affina(const std::vector<Interfaccia> &ii, double sinistra, double destra)
{
    constexpr double rapporto = 0.6180339887498949;
    double a = std::log(sinistra), b = std::log(destra);
    double x1 = b - rapporto * (b - a), x2 = a + rapporto * (b - a);
    double f1 = amplificazione(ii, std::exp(x1)), f2 = amplificazione(ii, std::exp(x2));
    for (int k = 0; k < 60 && b - a > 1e-13; ++k) {
        if (f1 < f2) {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + rapporto * (b - a);
            f2 = amplificazione(ii, std::exp(x2));
        } else {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - rapporto * (b - a);
            f1 = amplificazione(ii, std::exp(x1));
        }
    }
    const double x = f1 > f2 ? x1 : x2;
    return {std::exp(x), std::max(f1, f2)};
}

} // namespace

double amplificazione(const Profilo &p, double frequenza)
{
    return amplificazione(interfacce(p), frequenza);
}

void amplificazioni(const Profilo &p, const std::vector<double> &f, std::vector<double> &ampiezze)
{
    const std::vector<Interfaccia> ii = interfacce(p);
    ampiezze.resize(f.size());
    for (std::size_t i = 0; i < f.size(); ++i)
        ampiezze[i] = amplificazione(ii, f[i]);
}

FunzioneTrasferimento funzioneTrasferimento(const Profilo &p, const Griglia &g)
{
    FunzioneTrasferimento ft;
    if (!difetti(p).isEmpty() || !(g.minima > 0.0) || !(g.massima > g.minima))
        return ft;
    const std::vector<Interfaccia> ii = interfacce(p);
    ft.frequenze = frequenze(g);
    ft.ampiezze.resize(ft.frequenze.size());
    for (std::size_t i = 0; i < ft.frequenze.size(); ++i)
        ft.ampiezze[i] = amplificazione(ii, ft.frequenze[i]);
    const std::vector<double> &a = ft.ampiezze;
    for (std::size_t i = 1; i + 1 < a.size() && ft.picchi.size() < 3; ++i) {
        // A plateau counts once, at its first point.
        if (a[i] > a[i - 1] && a[i] >= a[i + 1]) {
            ft.picchi.append(affina(ii, ft.frequenze[i - 1], ft.frequenze[i + 1]));
        }
    }
    return ft;
}

std::optional<ProfiloVerifica> perVerifica(const Profilo &p, Norma norma)
{
    if (!difetti(p).isEmpty())
        return std::nullopt;
    ProfiloVerifica v;
    for (qsizetype i = 0; i <= p.strati.size(); ++i) {
        const bool semispazio = i == p.strati.size();
        const Strato &s = semispazio ? p.semispazio : p.strati.at(i);
        v.strati.append({semispazio ? 0.0f : static_cast<float>(s.spessore), static_cast<float>(s.vs),
                         static_cast<float>(s.gamma), static_cast<float>(s.smorzamento), s.litologia});
    }
    v.categoria = velocita(p, norma).categoria;
    v.frequenzaPercorso = static_cast<float>(frequenzaPercorso(p));
    for (const Picco &picco : funzioneTrasferimento(p).picchi)
        v.picchi.append({static_cast<float>(picco.frequenza), static_cast<float>(picco.ampiezza)});
    return v;
}

Profilo dueStrati(float profondita, float vsStrato1, float vsStrato2)
{
    Profilo p;
    Strato s;
    s.spessore = profondita;
    s.vs = vsStrato1;
    p.strati.append(s);
    p.semispazio.vs = vsStrato2;
    return p;
}

} // namespace profilo
