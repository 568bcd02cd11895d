// SPDX-License-Identifier: GPL-3.0-or-later
#include "fabbricato.h"

#include "finestre.h"
#include "registrazione.h"
#include "spettri.h"
#include "trasformata.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

using namespace Qt::StringLiterals;

namespace {

double radianti(double gradi)
{
    return gradi * std::numbers::pi / 180.0;
}

// The windows of one recording the processing keeps: all of them, less those the anti-trigger
// rejects when it is chosen.
std::vector<qsizetype> finestreTenute(const std::array<std::span<const float>, 3> &zne, qsizetype n, double fs,
                                      const ParametriHV &par)
{
    std::vector<qsizetype> inizi = iniziFinestre(static_cast<qsizetype>(zne[0].size()), n, par.sovrapposizione);
    if (!par.antitrigger)
        return inizi;
    std::vector<bool> disturbata(inizi.size(), false);
    const qsizetype nSta = std::max<qsizetype>(1, campioniFinestra(par.sta, fs));
    const qsizetype nLta = std::max<qsizetype>(nSta + 1, campioniFinestra(par.lta, fs));
    for (const auto &c : zne)
        marcaDisturbate(c, nSta, nLta, par.staLtaMin, par.staLtaMax, inizi, n, disturbata);
    std::vector<qsizetype> tenute;
    for (size_t w = 0; w < inizi.size(); ++w)
        if (!disturbata[w])
            tenute.push_back(inizi[w]);
    return tenute;
}

std::array<std::span<const float>, 3> tratto(const Registrazione &reg, qsizetype da, qsizetype campioni)
{
    std::array<std::span<const float>, 3> t;
    for (size_t c = 0; c < 3; ++c)
        t[c] = std::span<const float>(reg.zne[c]).subspan(size_t(da), size_t(campioni));
    return t;
}

// The amplitude spectrum of se·E + cn·N over one window, written down a block's column.
void spettroDirezione(TrasformataReale &fft, std::span<const double> taper, const std::array<std::span<const float>, 3> &zne,
                      qsizetype inizio, double se, double cn, std::vector<double> &ampiezze, double *colonna, size_t passo)
{
    const size_t n = size_t(fft.lunghezza());
    preparaCombinazione(zne[2].subspan(size_t(inizio), n), zne[1].subspan(size_t(inizio), n), se, cn, taper, fft.ingresso());
    fft.esegui();
    fft.ampiezze(ampiezze);
    for (size_t j = 0; j < ampiezze.size(); ++j)
        colonna[j * passo] = ampiezze[j];
}

bool curveValide(const std::vector<double> &curve)
{
    return std::all_of(curve.begin(), curve.end(), [](double v) { return std::isfinite(v) && v > 0.0; });
}

CurvaHV curvaMedia(const QList<double> &frequenze, const std::vector<double> &curve, size_t righe, double lw)
{
    CurvaHV c;
    c.frequenze = frequenze;
    mediaGeometrica(curve, frequenze.size(), std::vector<bool>(righe, true), c.media, c.sigma);
    c.finestre = int(righe);
    c.lunghezzaFinestra = lw;
    c.formato = u"elaborazione"_s;
    return c;
}

} // namespace

void ruotaOrizzontali(std::span<const float> nord, std::span<const float> est, double gradi, std::vector<float> &l,
                      std::vector<float> &t)
{
    const double c = std::cos(radianti(gradi)), s = std::sin(radianti(gradi));
    const size_t m = std::min(nord.size(), est.size());
    l.resize(m);
    t.resize(m);
    for (size_t i = 0; i < m; ++i) {
        l[i] = float(nord[i] * c + est[i] * s);
        t[i] = float(-nord[i] * s + est[i] * c);
    }
}

std::optional<PiccoHV> piccoChiaro(const CurvaHV &curva, double fMin, double fMax)
{
    const QList<double> &a = curva.media;
    const qsizetype n = std::min(a.size(), curva.frequenze.size());
    for (qsizetype i = 1; i < n; ++i) {
        const double f = curva.frequenze[i];
        if (f < fMin)
            continue;
        if (f > fMax)
            break;
        if (!(a[i] > a[i - 1]) || a[i] < 2.0)
            continue;
        qsizetype fine = i; // the last point of a flat top
        while (fine + 1 < n && a[fine + 1] == a[i])
            ++fine;
        if (fine + 1 >= n || a[fine + 1] > a[i])
            continue; // still rising, or flat to the curve's end
        double minimoSinistra = a[i - 1];
        for (qsizetype k = i - 1; k >= 0 && a[k] <= a[i]; --k)
            minimoSinistra = std::min(minimoSinistra, a[k]);
        double minimoDestra = a[fine + 1];
        for (qsizetype k = fine + 1; k < n && a[k] <= a[i]; ++k)
            minimoDestra = std::min(minimoDestra, a[k]);
        if (a[i] >= 1.5 * minimoSinistra && a[i] >= 1.5 * minimoDestra)
            return PiccoHV{f, a[i], i};
    }
    return std::nullopt;
}

RisultatoFabbricato elaboraFabbricato(const Registrazione &cima, const Registrazione &base, const ParametriHV &par,
                                      const ControlloElaborazione &controllo)
{
    RisultatoFabbricato r;
    r.azimut = par.azimut;
    const double fs = cima.frequenza;
    if (r.errore = par.verifica(fs); !r.errore.isEmpty())
        return r;
    if (base.frequenza != fs) {
        r.errore = u"Le registrazioni in cima e alla base hanno frequenze di campionamento diverse."_s;
        return r;
    }
    for (const Registrazione *reg : {&cima, &base}) {
        if (reg->zne[1].size() != reg->zne[0].size() || reg->zne[2].size() != reg->zne[0].size()) {
            r.errore = u"Le tre componenti della registrazione non hanno lo stesso numero di campioni."_s;
            return r;
        }
    }
    const auto avanza = [&](int v) {
        if (controllo.avanzamento)
            controllo.avanzamento(v);
    };
    const auto scala = [&](int da, int a) {
        ControlloElaborazione c;
        c.annullato = controllo.annullato;
        if (controllo.avanzamento)
            c.avanzamento = [&controllo, da, a](int v) { controllo.avanzamento(da + (a - da) * v / 100); };
        return c;
    };

    // The top floor's H/V in each direction: the horizontal turned to L, then to T = L + 90°.
    DirezioneFabbricato *direzioni[] = {&r.longitudinale, &r.trasversale};
    for (int d = 0; d < 2; ++d) {
        ParametriHV p = par;
        p.orizzontale = Orizzontale::Azimut;
        p.azimut = par.azimut + 90.0 * d;
        const RisultatoHV hv = elaboraHV(cima, p, scala(40 * d, 40 * d + 40));
        if (hv.annullato) {
            r.annullato = true;
            return r;
        }
        if (!hv.ok()) {
            r.errore = hv.errore;
            return r;
        }
        direzioni[d]->hv = hv.curva;
        direzioni[d]->piccoHV = piccoChiaro(hv.curva, par.piccoMin, par.piccoMax);
    }

    const qsizetype n = campioniFinestra(par.lunghezzaFinestra, fs);
    const GrigliaSpettrale g = grigliaSpettrale(n, fs, par);
    const std::vector<double> taper = finestraTukey(n, par.tukey);
    TrasformataReale fft(n);
    std::vector<double> ampiezze(g.righe);
    const double th = radianti(par.azimut);
    // (se, cn) of L and T: L = E·sin θ + N·cos θ, T = E·cos θ − N·sin θ.
    const double coefficienti[2][2] = {{std::sin(th), std::cos(th)}, {std::cos(th), -std::sin(th)}};
    constexpr size_t colonne = size_t(LisciaturaKonnoOhmachi::colonne);
    const size_t p = size_t(par.punti);

    // Top and base at the same instants when both starts are known and they share five minutes.
    qsizetype daCima = 0, daBase = 0, comuni = 0;
    if (cima.inizio.isValid() && base.inizio.isValid()) {
        const QDateTime inizio = std::max(cima.inizio, base.inizio);
        daCima = qsizetype(std::llround(double(cima.inizio.msecsTo(inizio)) / 1000.0 * fs));
        daBase = qsizetype(std::llround(double(base.inizio.msecsTo(inizio)) / 1000.0 * fs));
        comuni = std::max<qsizetype>(0, std::min(cima.campioni() - daCima, base.campioni() - daBase));
    }
    r.simultanee = double(comuni) / fs >= sovrapposizioneMinimaSecondi;

    if (r.simultanee) {
        const auto trCima = tratto(cima, daCima, comuni);
        const auto trBase = tratto(base, daBase, comuni);
        std::vector<qsizetype> inizi = finestreTenute(trCima, n, fs, par);
        if (par.antitrigger) {
            const std::vector<qsizetype> soloBase = finestreTenute(trBase, n, fs, par);
            std::vector<qsizetype> entrambe;
            std::set_intersection(inizi.begin(), inizi.end(), soloBase.begin(), soloBase.end(), std::back_inserter(entrambe));
            inizi = std::move(entrambe);
        }
        if (inizi.empty()) {
            r.errore = u"Nessuna finestra valida comune alle due registrazioni."_s;
            return r;
        }
        const size_t nw = inizi.size();
        std::vector<double> curve[2] = {std::vector<double>(nw * p), std::vector<double>(nw * p)};
        // Spectrum 4w + 2d is direction d at the top, 4w + 2d + 1 at the base.
        const auto riempi = [&](size_t s, double *colonna, size_t passo) {
            const size_t w = s / 4, d = (s / 2) % 2;
            spettroDirezione(fft, taper, s % 2 == 0 ? trCima : trBase, inizi[w], coefficienti[d][0], coefficienti[d][1],
                             ampiezze, colonna, passo);
        };
        const auto consuma = [&](size_t primo, size_t quanti, const double *liscio) {
            for (size_t c = 0; c + 1 < quanti; c += 2) {
                const size_t s = primo + c;
                g.rapporto(liscio + c, colonne, liscio + c + 1, colonne, curve[(s / 2) % 2].data() + (s / 4) * p);
            }
        };
        const auto fatto = [&](size_t s) { avanza(80 + int(20 * s / (4 * nw))); };
        if (!lisciaSpettri(g, 4 * nw, riempi, consuma, controllo.annullato, fatto)) {
            r.annullato = true;
            return r;
        }
        for (int d = 0; d < 2; ++d) {
            if (!curveValide(curve[d])) {
                r.errore = u"Uno spettro della base è nullo: il rapporto non si può calcolare."_s;
                return r;
            }
            direzioni[d]->rapporto = curvaMedia(g.frequenze, curve[d], nw, par.lunghezzaFinestra);
        }
        r.finestreRapporto = int(nw);
    } else {
        r.avviso = u"registrazioni non simultanee"_s;
        // Each recording's mean spectrum per direction; the ratio of the means, σ from both.
        CurvaHV medie[2][2]; // [recording][direction]
        const Registrazione *registrazioni[2] = {&cima, &base};
        for (int k = 0; k < 2; ++k) {
            const auto tr = tratto(*registrazioni[k], 0, registrazioni[k]->campioni());
            const std::vector<qsizetype> inizi = finestreTenute(tr, n, fs, par);
            if (inizi.empty()) {
                r.errore = k == 0 ? u"La registrazione in cima non ha finestre valide."_s
                                  : u"La registrazione alla base non ha finestre valide."_s;
                return r;
            }
            const size_t nw = inizi.size();
            std::vector<double> curve[2] = {std::vector<double>(nw * p), std::vector<double>(nw * p)};
            const auto riempi = [&](size_t s, double *colonna, size_t passo) {
                spettroDirezione(fft, taper, tr, inizi[s / 2], coefficienti[s % 2][0], coefficienti[s % 2][1], ampiezze,
                                 colonna, passo);
            };
            const auto consuma = [&](size_t primo, size_t quanti, const double *liscio) {
                for (size_t c = 0; c < quanti; ++c)
                    g.valori(liscio + c, colonne, curve[(primo + c) % 2].data() + ((primo + c) / 2) * p);
            };
            const auto fatto = [&](size_t s) { avanza(80 + 10 * k + int(10 * s / (2 * nw))); };
            if (!lisciaSpettri(g, 2 * nw, riempi, consuma, controllo.annullato, fatto)) {
                r.annullato = true;
                return r;
            }
            for (int d = 0; d < 2; ++d)
                medie[k][d] = curvaMedia(g.frequenze, curve[d], nw, par.lunghezzaFinestra);
            r.finestreRapporto = k == 0 ? int(nw) : std::min(r.finestreRapporto, int(nw));
        }
        for (int d = 0; d < 2; ++d) {
            CurvaHV &c = direzioni[d]->rapporto;
            c.frequenze = g.frequenze;
            c.lunghezzaFinestra = par.lunghezzaFinestra;
            c.formato = u"elaborazione"_s;
            const bool sigma = medie[0][d].haSigma() && medie[1][d].haSigma();
            for (qsizetype q = 0; q < g.frequenze.size(); ++q) {
                c.media.append(medie[0][d].media[q] / medie[1][d].media[q]);
                if (sigma) {
                    const double s0 = std::log10(medie[0][d].sigma[q]), s1 = std::log10(medie[1][d].sigma[q]);
                    c.sigma.append(std::pow(10.0, std::sqrt(s0 * s0 + s1 * s1)));
                }
            }
            if (!std::all_of(c.media.begin(), c.media.end(), [](double v) { return std::isfinite(v) && v > 0.0; })) {
                r.errore = u"Uno spettro della base è nullo: il rapporto non si può calcolare."_s;
                return r;
            }
        }
    }
    for (DirezioneFabbricato *d : direzioni)
        d->piccoRapporto = piccoChiaro(d->rapporto, par.piccoMin, par.piccoMax);
    avanza(100);
    return r;
}

MappaDirezionale mappaDirezionale(const Registrazione &reg, const ParametriHV &par, double passoGradi,
                                  const ControlloElaborazione &controllo)
{
    MappaDirezionale m;
    const double fs = reg.frequenza;
    if (m.errore = par.verifica(fs); !m.errore.isEmpty())
        return m;
    if (!(passoGradi > 0.0) || passoGradi >= 180.0) {
        m.errore = u"Il passo degli azimut deve stare tra 0 e 180 gradi."_s;
        return m;
    }
    if (reg.zne[1].size() != reg.zne[0].size() || reg.zne[2].size() != reg.zne[0].size()) {
        m.errore = u"Le tre componenti della registrazione non hanno lo stesso numero di campioni."_s;
        return m;
    }
    const qsizetype n = campioniFinestra(par.lunghezzaFinestra, fs);
    const auto tr = tratto(reg, 0, reg.campioni());
    const std::vector<qsizetype> inizi = finestreTenute(tr, n, fs, par);
    if (inizi.empty()) {
        m.errore = u"Nessuna finestra valida."_s;
        return m;
    }
    for (double a = 0.0; a < 180.0 - 1e-9; a += passoGradi)
        m.azimut.append(a);
    const GrigliaSpettrale g = grigliaSpettrale(n, fs, par);
    m.frequenze = g.frequenze;
    const size_t nw = inizi.size(), na = size_t(m.azimut.size()), p = size_t(par.punti), nc = g.centri.size();
    constexpr size_t colonne = size_t(LisciaturaKonnoOhmachi::colonne);
    const std::vector<double> taper = finestraTukey(n, par.tukey);
    TrasformataReale fft(n);
    std::vector<double> ampiezze(g.righe);
    const auto avanza = [&](int v) {
        if (controllo.avanzamento)
            controllo.avanzamento(v);
    };

    // The vertical once per window, smoothed at the centres.
    std::vector<double> verticali(nw * nc);
    const auto riempiV = [&](size_t w, double *colonna, size_t passo) {
        preparaFinestra(tr[0].subspan(size_t(inizi[w]), size_t(n)), taper, fft.ingresso());
        fft.esegui();
        fft.ampiezze(ampiezze);
        for (size_t j = 0; j < g.righe; ++j)
            colonna[j * passo] = ampiezze[j];
    };
    const auto consumaV = [&](size_t primo, size_t quanti, const double *liscio) {
        for (size_t c = 0; c < quanti; ++c)
            for (size_t i = 0; i < nc; ++i)
                verticali[(primo + c) * nc + i] = liscio[i * colonne + c];
    };
    if (!lisciaSpettri(g, nw, riempiV, consumaV, controllo.annullato, [&](size_t s) { avanza(int(10 * s / nw)); })) {
        m.annullato = true;
        return m;
    }

    // Then every azimuth of every window from the window's two complex spectra.
    std::vector<double> coseni(na), seni(na);
    for (size_t a = 0; a < na; ++a) {
        coseni[a] = std::cos(radianti(m.azimut[qsizetype(a)]));
        seni[a] = std::sin(radianti(m.azimut[qsizetype(a)]));
    }
    std::vector<std::complex<double>> nord(g.righe), est(g.righe);
    size_t finestraCorrente = nw;
    const auto riempi = [&](size_t s, double *colonna, size_t passo) {
        const size_t w = s / na, a = s % na;
        if (w != finestraCorrente) {
            for (int c = 1; c < 3; ++c) {
                preparaFinestra(tr[size_t(c)].subspan(size_t(inizi[w]), size_t(n)), taper, fft.ingresso());
                fft.esegui();
                std::copy_n(fft.uscita().begin(), g.righe, (c == 1 ? nord : est).begin());
            }
            finestraCorrente = w;
        }
        for (size_t j = 0; j < g.righe; ++j)
            colonna[j * passo] = std::abs(nord[j] * coseni[a] + est[j] * seni[a]);
    };
    std::vector<double> somme(na * p, 0.0), curva(p);
    const auto consuma = [&](size_t primo, size_t quanti, const double *liscio) {
        for (size_t c = 0; c < quanti; ++c) {
            const size_t w = (primo + c) / na, a = (primo + c) % na;
            g.rapporto(liscio + c, colonne, verticali.data() + w * nc, 1, curva.data());
            double *s = somme.data() + a * p;
            for (size_t q = 0; q < p; ++q)
                s[q] += std::log10(curva[q]);
        }
    };
    if (!lisciaSpettri(g, nw * na, riempi, consuma, controllo.annullato,
                       [&](size_t s) { avanza(10 + int(90 * s / (nw * na))); })) {
        m.annullato = true;
        return m;
    }
    m.valori.resize(na * p);
    for (size_t i = 0; i < somme.size(); ++i)
        m.valori[i] = std::pow(10.0, somme[i] / double(nw));
    if (!std::all_of(m.valori.begin(), m.valori.end(), [](double v) { return std::isfinite(v) && v > 0.0; })) {
        m.errore = u"Uno spettro è nullo: il rapporto H/V non si può calcolare."_s;
        return m;
    }
    m.finestre = int(nw);
    return m;
}
