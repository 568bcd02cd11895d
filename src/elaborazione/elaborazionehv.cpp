// SPDX-License-Identifier: GPL-3.0-or-later
#include "elaborazionehv.h"

#include "finestre.h"
#include "registrazione.h"
#include "spettri.h"
#include "trasformata.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// Shortest form that reads back to the same double, so a 30 s window prints as "30" in the
// messages below.
QString testoNumero(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Windows rejected by antitrigger, by frequency or by hand are not counted.
int RisultatoHV::finestreValide() const
{
    return static_cast<int>(std::count_if(finestre.begin(), finestre.end(),
                                          [](const FinestraHV &f) { return f.stato == StatoFinestra::Valida; }));
}

// Rows are stored one after another, frequenze.size() values each: with 100 frequencies, window 3
// is elements 300 to 399. `i` must name an existing window, and curveFinestre must hold every row.
std::span<const double> RisultatoHV::curvaFinestra(qsizetype i) const
{
    const size_t p = static_cast<size_t>(frequenze.size());
    return std::span<const double>(curveFinestre).subspan(static_cast<size_t>(i) * p, p);
}

// σf is set only with two or more valid windows; below that it stays unset rather than carrying
// the 0 that sigmaF holds.
DatiSesame RisultatoHV::datiSesame() const
{
    DatiSesame d;
    d.lw = parametri.lunghezzaFinestra;
    d.nw = finestreValide();
    if (*d.nw >= 2)
        d.sigmaF = sigmaF;
    d.fMin = parametri.piccoMin;
    d.fMax = parametri.piccoMax;
    return d;
}

// Each value is fMin·10^(log10(fMax/fMin)·i/(punti−1)), and the last is set to fMax exactly so
// rounding cannot move it: 0.5, 50 and 3 points give 0.5, 5 and 50. With one point the check comes
// first, so the single value is fMax and nothing is divided by zero.
QList<double> frequenzeLogaritmiche(double fMin, double fMax, int punti)
{
    QList<double> f;
    f.reserve(punti);
    const double rapporto = std::log10(fMax / fMin);
    for (int i = 0; i < punti; ++i)
        f.append(i == punti - 1 ? fMax : fMin * std::pow(10.0, rapporto * i / (punti - 1)));
    return f;
}

// `curve` must hold usa.size() rows of `colonne` values, all positive, since log10 is taken. With
// no used row both lists come back empty; with one, only the mean is filled.
void mediaGeometrica(std::span<const double> curve, qsizetype colonne, const std::vector<bool> &usa,
                     QList<double> &media, QList<double> &sigma)
{
    const size_t p = static_cast<size_t>(colonne);
    std::vector<double> somma(p, 0.0), quadrati(p, 0.0);
    qsizetype n = 0;
    for (size_t r = 0; r < usa.size(); ++r) {
        if (!usa[r])
            continue;
        ++n;
        const double *c = curve.data() + r * p;
        for (size_t j = 0; j < p; ++j) {
            const double l = std::log10(c[j]);
            somma[j] += l;
            quadrati[j] += l * l;
        }
    }
    media.clear();
    sigma.clear();
    if (n == 0)
        return;
    media.reserve(colonne);
    for (size_t j = 0; j < p; ++j)
        media.append(std::pow(10.0, somma[j] / double(n)));
    if (n < 2)
        return;
    // A second pass about the mean: the sum of squares alone cancels badly when σ is small.
    std::vector<double> scarti(p, 0.0);
    for (size_t r = 0; r < usa.size(); ++r) {
        if (!usa[r])
            continue;
        const double *c = curve.data() + r * p;
        for (size_t j = 0; j < p; ++j) {
            const double d = std::log10(c[j]) - somma[j] / double(n);
            scarti[j] += d * d;
        }
    }
    sigma.reserve(colonne);
    for (size_t j = 0; j < p; ++j)
        sigma.append(std::pow(10.0, std::sqrt(scarti[j] / double(n - 1))));
}

RisultatoHV elaboraHV(const Registrazione &reg, const ParametriHV &par, const ControlloElaborazione &controllo)
{
    RisultatoHV r;
    r.parametri = par;
    r.frequenzaCampionamento = reg.frequenza;
    // A default ControlloElaborazione has no callback, so progress is forwarded only when one is
    // set.
    const auto avanza = [&](int v) {
        if (controllo.avanzamento)
            controllo.avanzamento(v);
    };

    // The parameters are checked against this recording's sampling rate; a non-empty message ends
    // the processing with no windows.
    if (r.errore = par.verifica(reg.frequenza); !r.errore.isEmpty())
        return r;
    const auto &zne = reg.zne;
    // Windows are cut at the same start samples from all three components, so their lengths must
    // match.
    if (zne[1].size() != zne[0].size() || zne[2].size() != zne[0].size()) {
        r.errore = u"Le tre componenti della registrazione non hanno lo stesso numero di campioni."_s;
        return r;
    }
    for (const auto &c : zne) {
        if (!std::all_of(c.begin(), c.end(), [](float v) { return std::isfinite(v); })) {
            r.errore = u"La registrazione contiene campioni non numerici."_s;
            return r;
        }
    }

    const qsizetype campioni = reg.campioni();
    const qsizetype n = campioniFinestra(par.lunghezzaFinestra, reg.frequenza);
    r.campioniFinestra = n;
    // Empty when the recording is shorter than one window.
    const std::vector<qsizetype> inizi = iniziFinestre(campioni, n, par.sovrapposizione);
    if (inizi.empty()) {
        r.errore = u"La registrazione (%1 s) è più corta di una finestra (%2 s)."_s
                       .arg(testoNumero(reg.durata()), testoNumero(par.lunghezzaFinestra));
        return r;
    }
    const size_t nw = inizi.size();
    r.finestre.resize(nw);
    for (size_t w = 0; w < nw; ++w)
        r.finestre[w].inizio = inizi[w];

    if (par.antitrigger) {
        std::vector<bool> disturbata(nw, false);
        // STA is kept at least one sample long and LTA at least one sample longer than STA.
        const qsizetype nSta = std::max<qsizetype>(1, campioniFinestra(par.sta, reg.frequenza));
        const qsizetype nLta = std::max<qsizetype>(nSta + 1, campioniFinestra(par.lta, reg.frequenza));
        // All components mark into the same flags, so a window disturbed on any one of them is
        // rejected.
        for (const auto &c : zne)
            marcaDisturbate(c, nSta, nLta, par.staLtaMin, par.staLtaMax, inizi, n, disturbata);
        for (size_t w = 0; w < nw; ++w)
            if (disturbata[w])
                r.finestre[w].stato = StatoFinestra::RifiutataAntitrigger;
    }
    avanza(5);

    // Only the two bins around each output frequency are smoothed.
    const GrigliaSpettrale g = grigliaSpettrale(n, reg.frequenza, par);
    r.frequenze = g.frequenze;
    const std::vector<double> taper = finestraTukey(n, par.tukey);
    TrasformataReale fft(n);
    const std::span<double> ingresso = fft.ingresso();
    std::vector<double> aE(g.righe), aN(g.righe);
    const size_t p = size_t(par.punti);
    r.curveFinestre.assign(nw * p, 0.0);

    // The azimuth is in degrees; its sine and cosine weight the E and N components when the
    // horizontal is taken along it.
    const double teta = par.azimut * std::numbers::pi / 180.0;
    const auto finestra = [&](Componente c, size_t w) {
        return std::span<const float>(reg.componente(c)).subspan(size_t(inizi[w]), size_t(n));
    };
    // Spectrum 2w is window w's horizontal, 2w + 1 its vertical.
    const auto riempi = [&](size_t s, double *colonna, size_t passo) {
        const size_t w = s / 2;
        if (s % 2 == 1) {
            preparaFinestra(finestra(Componente::Z, w), taper, ingresso);
            fft.esegui();
            fft.ampiezze(aE);
            for (size_t j = 0; j < g.righe; ++j)
                colonna[j * passo] = aE[j];
        } else if (par.orizzontale == Orizzontale::Azimut) {
            preparaCombinazione(finestra(Componente::E, w), finestra(Componente::N, w), std::sin(teta), std::cos(teta),
                             taper, ingresso);
            fft.esegui();
            fft.ampiezze(aE);
            for (size_t j = 0; j < g.righe; ++j)
                colonna[j * passo] = aE[j];
        } else {
            preparaFinestra(finestra(Componente::E, w), taper, ingresso);
            fft.esegui();
            fft.ampiezze(aE);
            preparaFinestra(finestra(Componente::N, w), taper, ingresso);
            fft.esegui();
            fft.ampiezze(aN);
            // For E = 3 and N = 4 the quadratic mean gives √12.5 ≈ 3.54 and the geometric mean √12
            // ≈ 3.46.
            const bool quadratica = par.orizzontale == Orizzontale::MediaQuadratica;
            for (size_t j = 0; j < g.righe; ++j)
                colonna[j * passo] = quadratica ? std::sqrt((aE[j] * aE[j] + aN[j] * aN[j]) / 2.0)
                                                : std::sqrt(aE[j] * aN[j]);
        }
    };
    constexpr size_t colonne = size_t(LisciaturaKonnoOhmachi::colonne);
    qsizetype nulla = -1;
    // Smoothed spectra arrive in pairs, horizontal at column c and vertical at c + 1, each
    // `colonne` apart; each pair becomes window (primo + c)/2's H/V row. Only the first window met
    // with a zero, negative or non-finite ratio is kept, since any one of them stops the
    // processing.
    const auto consuma = [&](size_t primo, size_t quanti, const double *liscio) {
        for (size_t c = 0; c + 1 < quanti; c += 2) {
            const size_t w = (primo + c) / 2;
            double *curva = r.curveFinestre.data() + w * p;
            g.rapporto(liscio + c, colonne, liscio + c + 1, colonne, curva);
            if (nulla < 0 && !std::all_of(curva, curva + p, [](double v) { return std::isfinite(v) && v > 0.0; }))
                nulla = qsizetype(w);
        }
    };
    // Spectra take progress from 5 to 95: with 10 windows, 10 of the 20 spectra done gives 5 +
    // 90·10/20 = 50.
    const auto fatto = [&](size_t spettri) { avanza(5 + int(90 * spettri / (2 * nw))); };
    // A false return is taken as the user's cancellation; the result then has no curves worth
    // using.
    if (!lisciaSpettri(g, 2 * nw, riempi, consuma, controllo.annullato, fatto)) {
        r.annullato = true;
        return r;
    }
    if (nulla >= 0) {
        // Such a value would break the log10 of the geometric mean. Windows are numbered from 1
        // for the user.
        r.errore = u"Nella finestra %1 uno spettro è nullo: il rapporto H/V non si può calcolare."_s.arg(nulla + 1);
        return r;
    }

    // Each window's own peak, in the peak-search range.
    qsizetype qMin = -1, qMax = -1;
    // qMin and qMax are the first and last output indices that fall in the peak-search range.
    for (qsizetype q = 0; q < r.frequenze.size(); ++q) {
        if (r.frequenze[q] >= par.piccoMin && r.frequenze[q] <= par.piccoMax) {
            if (qMin < 0)
                qMin = q;
            qMax = q;
        }
    }
    if (qMin < 0) {
        r.errore = u"Nessuna frequenza in uscita cade nell'intervallo di ricerca del picco."_s;
        return r;
    }
    for (size_t w = 0; w < nw; ++w) {
        const std::span<const double> c = r.curvaFinestra(qsizetype(w));
        qsizetype migliore = qMin;
        // The strict comparison keeps the lower frequency when two values are equal.
        for (qsizetype q = qMin + 1; q <= qMax; ++q)
            if (c[size_t(q)] > c[size_t(migliore)])
                migliore = q;
        r.finestre[w].f0 = r.frequenze[migliore];
        r.finestre[w].A0 = c[size_t(migliore)];
    }

    // The window states and f0 values are now set; rejection by frequency and the mean curve come
    // from them alone.
    ricalcolaHV(r);
    avanza(100);
    return r;
}

void ricalcolaHV(RisultatoHV &r)
{
    const ParametriHV &par = r.parametri;
    r.passiRifiuto = 0;
    // Without a full row for every window, curvaFinestra and mediaGeometrica would read past the
    // stored curves.
    if (r.curveFinestre.size() != r.finestre.size() * size_t(r.frequenze.size())) {
        r.errore = u"Le curve delle finestre mancano: l'elaborazione va rifatta."_s;
        return;
    }
    r.errore.clear();
    // Rejection restarts from every window not taken out by antitrigger or by hand, so a window
    // that an exclusion made an outlier can come back.
    for (FinestraHV &f : r.finestre)
        if (f.stato == StatoFinestra::RifiutataFrequenza)
            f.stato = StatoFinestra::Valida;

    if (par.rifiutoFrequenza) {
        // Each pass takes the mean and sample σ of ln f0 over the valid windows and rejects those
        // farther than rifiutoN·σ. It repeats until nothing changes, fewer than two windows
        // remain, or the pass limit is reached. For f0 of 1, 1, 1 and 10 Hz, σ ≈ 1.15, so the 10
        // Hz window, 1.73 from the mean, goes at rifiutoN 1 but stays at 2.
        while (r.passiRifiuto < passiRifiutoMassimi) {
            double somma = 0.0;
            int n = 0;
            for (const FinestraHV &f : r.finestre) {
                if (f.stato == StatoFinestra::Valida) {
                    somma += std::log(f.f0);
                    ++n;
                }
            }
            // Only passes that compute a limit are counted in passiRifiuto.
            if (n < 2)
                break;
            ++r.passiRifiuto;
            const double mu = somma / n;
            double scarti = 0.0;
            for (const FinestraHV &f : r.finestre)
                if (f.stato == StatoFinestra::Valida)
                    scarti += (std::log(f.f0) - mu) * (std::log(f.f0) - mu);
            // In ln f0, with room for rounding: equal f0 values never reject one another.
            const double limite = par.rifiutoN * std::sqrt(scarti / (n - 1)) + 1e-12;
            bool cambiato = false;
            for (FinestraHV &f : r.finestre) {
                if (f.stato == StatoFinestra::Valida && std::abs(std::log(f.f0) - mu) > limite) {
                    f.stato = StatoFinestra::RifiutataFrequenza;
                    cambiato = true;
                }
            }
            if (!cambiato)
                break;
        }
    }

    std::vector<bool> usa(r.finestre.size());
    double somma = 0.0;
    int n = 0;
    // Unlike the rejection, which works in ln f0, the f0 statistics are plain means and deviations
    // in Hz.
    for (size_t w = 0; w < r.finestre.size(); ++w) {
        usa[w] = r.finestre[w].stato == StatoFinestra::Valida;
        if (usa[w]) {
            somma += r.finestre[w].f0;
            ++n;
        }
    }
    // Cleared before the check below, so a result with no valid window keeps no curve or peak from
    // an earlier call.
    r.curva = CurvaHV{};
    r.picco.reset();
    r.f0Medio = r.sigmaF = 0.0;
    if (n == 0) {
        r.errore = u"Nessuna finestra valida: non c'è una curva media."_s;
        return;
    }
    r.f0Medio = somma / n;
    if (n >= 2) {
        double scarti = 0.0;
        for (size_t w = 0; w < r.finestre.size(); ++w)
            if (usa[w])
                scarti += (r.finestre[w].f0 - r.f0Medio) * (r.finestre[w].f0 - r.f0Medio);
        r.sigmaF = std::sqrt(scarti / (n - 1));
    }

    r.curva.frequenze = r.frequenze;
    // Only windows still Valida enter the mean curve and its σA.
    mediaGeometrica(r.curveFinestre, r.frequenze.size(), usa, r.curva.media, r.curva.sigma);
    r.picco = cercaPicco(r.curva, par.piccoMin, par.piccoMax);
    // curva.f0 is the windows' mean f0, not the frequency of the mean curve's peak; A0, however,
    // comes from that peak when one is found.
    r.curva.f0 = r.f0Medio;
    if (n >= 2)
        r.curva.sigmaF0 = r.sigmaF;
    if (r.picco)
        r.curva.A0 = r.picco->A0;
    r.curva.finestre = n;
    r.curva.lunghezzaFinestra = par.lunghezzaFinestra;
    r.curva.formato = u"elaborazione"_s;
}
