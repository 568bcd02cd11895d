// SPDX-License-Identifier: GPL-3.0-or-later
#include "profilo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <numbers>
#include <type_traits>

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

// What each interface needs at every frequency, worked out once: twice the layer's delay h / Vs*
// (complex, c = a + ib) and the impedance ratio α* = ρ Vs* / (ρ Vs*) of the layer to the one below it.
struct Interfaccia
{
    double doppioRitardoRe, doppioRitardoIm;
    double alfaRe, alfaIm;
};

// The interfaces from the surface down, and Σ b of their delays: the amplitudes are carried
// divided by the layers' e^{iωc}, whose product is put back once at the end.
struct Strati
{
    std::vector<Interfaccia> interfacce;
    double sommaRitardiIm = 0.0;
};

std::complex<double> vsComplessa(const Strato &s)
{
    // G* = G (1 + 2iξ), so Vs* = Vs √(1 + 2iξ).
    return s.vs * std::sqrt(std::complex<double>(1.0, 2.0 * s.smorzamento / 100.0));
}

Strati interfacce(const Profilo &p)
{
    Strati strati;
    std::vector<Interfaccia> &v = strati.interfacce;
    v.reserve(static_cast<std::size_t>(p.strati.size()));
    const int n = static_cast<int>(p.strati.size());
    for (int i = 0; i < n; ++i) {
        const Strato &s = p.strati.at(i);
        const Strato &sotto = i + 1 < n ? p.strati.at(i + 1) : p.semispazio;
        const std::complex<double> vs = vsComplessa(s);
        const std::complex<double> ritardo = s.spessore / vs;
        // Densities are unit weights over g: the ratio needs the weights only.
        const std::complex<double> alfa = (s.gamma * vs) / (sotto.gamma * vsComplessa(sotto));
        v.push_back({2.0 * ritardo.real(), 2.0 * ritardo.imag(), alfa.real(), alfa.imag()});
        strati.sommaRitardiIm += ritardo.imag();
    }
    return strati;
}

// Two frequencies in one register (SSE2, NEON): the curve's frequencies go down the layers in
// pairs. Every operation acts on each lane as on a single double, so a frequency gets the same
// result in a pair as alone.
using Coppia = double __attribute__((vector_size(16)));
using BitCoppia = std::uint64_t __attribute__((vector_size(16)));

template <typename T>
struct Bit
{
    using tipo = std::uint64_t;
};
template <>
struct Bit<Coppia>
{
    using tipo = BitCoppia;
};

// Adding 1.5·2⁵² rounds a double below 2⁵¹ to an integer, which the sum then holds in its low bits.
constexpr double arrotonda = 6755399441055744.0;

// sin and cos for 0 ≤ x < 1e5: reduced to ±π/4 by π/2 in two parts (the first exact in 33 bits,
// so k·π/2 is exact up to k = 2²⁰), then Taylor series to the 17th power, below 1e-17 there. The
// quadrant swaps and negates by bits, without a branch: from layer to layer it is as good as
// random. The library's sincos was half the time of the whole curve.
template <typename T>
inline void senoCoseno(T x, T &seno, T &coseno)
{
    using U = typename Bit<T>::tipo;
    constexpr double dueSuPi = 0.63661977236758134308;
    constexpr double pmAlto = 1.57079632673412561417e+00;
    constexpr double pmBasso = 6.07710050650619224932e-11;
    const T t = x * dueSuPi + arrotonda;
    const T k = t - arrotonda;
    const T r = (x - k * pmAlto) - k * pmBasso;
    const T z = r * r;
    // 1/3!, 1/5!, ... and 1/2!, 1/4!, ...
    const T s = r * (1.0 + z * (-1.0 / 6.0 + z * (1.0 / 120.0 + z * (-1.0 / 5040.0 + z * (1.0 / 362880.0 + z * (-1.0 / 39916800.0 + z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))))));
    const T c = 1.0 + z * (-0.5 + z * (1.0 / 24.0 + z * (-1.0 / 720.0 + z * (1.0 / 40320.0 + z * (-1.0 / 3628800.0 + z * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0))))))));
    // k mod 4: 1 gives (c, -s), 2 (-s, -c), 3 (-c, s).
    const U q = std::bit_cast<U>(t) - std::bit_cast<std::uint64_t>(arrotonda);
    const U scambio = -(q & 1ULL);
    const U bs = std::bit_cast<U>(s);
    const U bc = std::bit_cast<U>(c);
    seno = std::bit_cast<T>(((bs & ~scambio) | (bc & scambio)) ^ ((q & 2ULL) << 62));
    coseno = std::bit_cast<T>(((bc & ~scambio) | (bs & scambio)) ^ (((q + 1ULL) & 2ULL) << 62));
}

// e^x for |x| ≤ 708: a Taylor series on x - n ln 2 (|.| ≤ 0.35, degree 13, below 1e-17) times 2ⁿ
// written into the exponent's bits. Inline, unlike the library's: a call in the layer loop
// spilled the amplitudes at every layer, and a pair needs no call at all.
template <typename T>
inline T esponenziale(T x)
{
    using U = typename Bit<T>::tipo;
    constexpr double log2e = 1.4426950408889634074;
    constexpr double ln2Alto = 6.93147180369123816490e-01; // the low 21 bits are 0: n ln2Alto is exact
    constexpr double ln2Basso = 1.90821492927058770002e-10;
    const T t = x * log2e + arrotonda;
    const T n = t - arrotonda;
    const T r = (x - n * ln2Alto) - n * ln2Basso;
    const T p = 1.0 + r * (1.0 + r * (1.0 / 2.0 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0 + r * (1.0 / 720.0 + r * (1.0 / 5040.0 + r * (1.0 / 40320.0 + r * (1.0 / 362880.0 + r * (1.0 / 3628800.0 + r * (1.0 / 39916800.0 + r * (1.0 / 479001600.0 + r * (1.0 / 6227020800.0)))))))))))));
    const U dueAllaN = (std::bit_cast<U>(t) - std::bit_cast<std::uint64_t>(arrotonda) + 1023ULL) << 52;
    return p * std::bit_cast<T>(dueAllaN);
}

// The same for one frequency, with the library beyond the series' range.
inline void senoCosenoUno(double x, double &seno, double &coseno)
{
    if (x >= 0.0 && x < 1e5) {
        senoCoseno(x, seno, coseno);
    } else {
        seno = std::sin(x);
        coseno = std::cos(x);
    }
}

inline double esponenzialeUno(double x)
{
    if (x >= -708.0 && x <= 708.0)
        return esponenziale(x);
    return x < -708.0 ? 0.0 : std::exp(x);
}

// The upgoing and downgoing amplitudes carried from the free surface (A = B = 1) down to the
// half-space; the surface moves by 2, the outcropping half-space by 2 A. At each interface
// A' = ½ (P + Q + α (P - Q)), B' = ½ (P + Q - α (P - Q)) with P = A e^{iωc}, Q = B e^{-iωc}. Both
// are carried divided by e^{iωc}, so that P = A and Q = B e^{-2iωc}: one complex exponential per
// layer and no division; |e^{iωc}| = e^{-ωb} multiplies back as e^{-ω Σ b} at the end. Damping
// makes b ≤ 0, so |e^{-2iωc}| ≤ 1: the factor can underflow to 0, never overflow.
// M values of T (a frequency, or a pair) go down together: each one's sums wait on the layer
// above, and the others fill those waits. Written out in real arithmetic: the complex operators'
// checks for infinities cost more than the sums themselves.
template <typename T, int M>
void lungoGliStrati(const Strati &strati, const T (&omega)[M], T (&aRe)[M], T (&aIm)[M])
{
    T bRe[M], bIm[M];
    for (int m = 0; m < M; ++m) {
        aRe[m] = T{} + 1.0;
        aIm[m] = T{};
        bRe[m] = T{} + 1.0;
        bIm[m] = T{};
    }
    for (const Interfaccia &x : strati.interfacce) {
        for (int m = 0; m < M; ++m) {
            // e^{-2iωc} = e^{2ωb} (cos 2ωa - i sin 2ωa)
            T s, c, modulo;
            if constexpr (std::is_same_v<T, double>) {
                senoCosenoUno(omega[m] * x.doppioRitardoRe, s, c);
                modulo = esponenzialeUno(omega[m] * x.doppioRitardoIm);
            } else {
                // The caller made sure that every phase and exponent is within the series' range.
                senoCoseno(omega[m] * x.doppioRitardoRe, s, c);
                modulo = esponenziale(omega[m] * x.doppioRitardoIm);
            }
            const T eRe = modulo * c, eIm = -(modulo * s);
            const T qRe = bRe[m] * eRe - bIm[m] * eIm, qIm = bRe[m] * eIm + bIm[m] * eRe;
            // α (P - Q)
            const T dRe = aRe[m] - qRe, dIm = aIm[m] - qIm;
            const T tRe = x.alfaRe * dRe - x.alfaIm * dIm, tIm = x.alfaRe * dIm + x.alfaIm * dRe;
            const T sRe = aRe[m] + qRe, sIm = aIm[m] + qIm;
            aRe[m] = 0.5 * (sRe + tRe);
            aIm[m] = 0.5 * (sIm + tIm);
            bRe[m] = 0.5 * (sRe - tRe);
            bIm[m] = 0.5 * (sIm - tIm);
        }
    }
}

// |A| = |A carried| e^{-ω Σ b}
double ampiezza(const Strati &strati, double omega, double aRe, double aIm)
{
    return esponenzialeUno(omega * strati.sommaRitardiIm) / std::hypot(aRe, aIm);
}

double amplificazione(const Strati &strati, double frequenza)
{
    const double omega[1] = {2.0 * std::numbers::pi * frequenza};
    double aRe[1], aIm[1];
    lungoGliStrati(strati, omega, aRe, aIm);
    return ampiezza(strati, omega[0], aRe[0], aIm[0]);
}

// The curve on given frequencies, a pair at a time where every phase and exponent of the profile
// stays within the series' range up to the highest frequency, else one at a time. (Two pairs
// at a time were no faster: the series, not the wait between layers, set the pace.)
void curva(const Strati &strati, const std::vector<double> &frequenze, std::vector<double> &ampiezze)
{
    constexpr int M = 1;
    constexpr double dueP = 2.0 * std::numbers::pi;
    ampiezze.resize(frequenze.size());
    bool insieme = !frequenze.empty();
    double massima = 0.0;
    for (const double f : frequenze) {
        insieme = insieme && f >= 0.0;
        massima = std::max(massima, f);
    }
    const double omegaMassima = dueP * massima;
    for (const Interfaccia &x : strati.interfacce) {
        const double fase = omegaMassima * x.doppioRitardoRe;
        const double esponente = omegaMassima * x.doppioRitardoIm;
        insieme = insieme && x.doppioRitardoRe >= 0.0 && fase < 1e5 && esponente >= -708.0 && esponente <= 708.0;
    }
    std::size_t i = 0;
    if (insieme) {
        for (; i + 2 * M <= frequenze.size(); i += 2 * M) {
            Coppia omega[M], aRe[M], aIm[M];
            for (int m = 0; m < M; ++m)
                omega[m] = Coppia{frequenze[i + 2 * m], frequenze[i + 2 * m + 1]} * dueP;
            lungoGliStrati(strati, omega, aRe, aIm);
            for (int m = 0; m < M; ++m) {
                for (int l = 0; l < 2; ++l)
                    ampiezze[i + 2 * m + l] = ampiezza(strati, omega[m][l], aRe[m][l], aIm[m][l]);
            }
        }
    }
    for (; i < frequenze.size(); ++i)
        ampiezze[i] = amplificazione(strati, frequenze[i]);
}

// The maximum of the function between two frequencies around a sampled peak, by golden section on
// the logarithm of the frequency: the sampled peak is off by up to half a grid step.
Picco affina(const Strati &ii, double sinistra, double destra)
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
    curva(interfacce(p), f, ampiezze);
}

FunzioneTrasferimento funzioneTrasferimento(const Profilo &p, const Griglia &g)
{
    FunzioneTrasferimento ft;
    if (!difetti(p).isEmpty() || !(g.minima > 0.0) || !(g.massima > g.minima))
        return ft;
    const Strati ii = interfacce(p);
    ft.frequenze = frequenze(g);
    curva(ii, ft.frequenze, ft.ampiezze);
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
