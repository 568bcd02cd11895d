// SPDX-License-Identifier: GPL-3.0-or-later
#include "norma.h"

#include "numeri.h"

#include <array>
#include <limits>
#include <span>

using namespace Qt::StringLiterals;

namespace norma {

QString nome(Norma n)
{
    // Any value other than NTC2018 reads as NTC 2008; chiave below follows the same rule.
    return n == Norma::NTC2018 ? u"NTC 2018"_s : u"NTC 2008"_s;
}

QString chiave(Norma n)
{
    return n == Norma::NTC2018 ? u"NTC2018"_s : u"NTC2008"_s;
}

std::optional<Norma> daChiave(const QString &testo)
{
    // Trims and drops inner spaces before a case-insensitive compare, so " ntc 2018 " gives
    // NTC2018; any other text gives nothing.
    QString t = testo.trimmed();
    t.remove(u' ');
    for (const Norma n : {Norma::NTC2008, Norma::NTC2018}) {
        if (t.compare(chiave(n), Qt::CaseInsensitive) == 0)
            return n;
    }
    return std::nullopt;
}

} // namespace norma

namespace categoria {

const QString S2Inversione = u"[S2] : Depositi di terreni appartenenti ad una categoria non classificabile nei tipi precedenti, nel caso specifico a causa di inversioni di velocità in relazione alla profondita, ossia le caratteristiche del terreno peggiorano andando rispettivamente dal piano fondazione verso il basso."_s;
const QString S1 = u"[S1] : Depositi di terreni caratterizzati da valori di Vs,30 inferiori a 100 m/s (ovvero 10<cu,30<20 kPa), che includono uno strato di almeno 8 m di terreni a grana fina di bassa consistenza, oppure che includono almeno 3 m di torba o argille altamente organiche."_s;
const QString E = u"[E] : Terreni dei sottosuoli di tipo C o D per spessore non superiore a 20 m, posti sul substrato di riferimento (con Vs > 800 m/s)."_s;
const QString D = u"[D] : Depositi di terreni a grana grossa scarsamente addensati o di terreni a grana fina scarsamente consistenti, con spessori superiori a 30 m, caratterizzati da un graduale miglioramento delle proprietà meccaniche con la profondità e da valori di Vs,30 inferiori a 180 m/s (ovvero NSPT,30 < 15 nei terreni a grana grossa e cu,30 < 70 kPa nei terreni a grana fina)."_s;
const QString C = u"[C] : Depositi di terreni a grana grossa mediamente addensati o terreni a grana fina mediamente consistenti con spessori superiori a 30 m, caratterizzati da un graduale miglioramento delle proprietà meccaniche con la profondità e da valori di Vs,30 compresi tra 180 m/s e 360 m/s (ovvero 15 < NSPT,30 < 50 nei terreni a grana grossa e 70 < cu,30 < 250 kPa nei terreni a grana fina)."_s;
const QString B = u"[B] : Rocce tenere e depositi di terreni a grana grossa molto addensati o terreni a grana fina molto consistenti con spessori superiori a 30 m, caratterizzati da un graduale miglioramento delle proprietà meccaniche con la profondità e da valori di Vs,30 compresi tra 360 m/s e 800 m/s (ovvero NSPT,30 > 50 nei terreni a grana grossa e cu,30 > 250 kPa nei terreni a grana fina)."_s;
const QString S2Alterazione = u"[S2] : Depositi di terreni appartenenti ad una categoria non classificabile nei tipi precedenti, nel caso specifico a causa di uno strato di alterazione superficiale con spessore > 3m dell'ammasso roccioso."_s;
const QString A = u"[A] : Ammassi rocciosi affioranti o terreni molto rigidi caratterizzati da valori di Vs,30 superiori a 800 m/s, eventualmente comprendenti in superficie uno strato di alterazione, con spessore massimo pari a 3 m."_s;

namespace ntc2018 {
const QString A = u"[A] : Ammassi rocciosi affioranti o terreni molto rigidi caratterizzati da valori di velocità delle onde di taglio superiori a 800 m/s, eventualmente comprendenti in superficie terreni di caratteristiche meccaniche più scadenti con spessore massimo pari a 3 m."_s;
const QString B = u"[B] : Rocce tenere e depositi di terreni a grana grossa molto addensati o terreni a grana fina molto consistenti, caratterizzati da un miglioramento delle proprietà meccaniche con la profondità e da valori di velocità equivalente compresi tra 360 m/s e 800 m/s."_s;
const QString C = u"[C] : Depositi di terreni a grana grossa mediamente addensati o terreni a grana fina mediamente consistenti con profondità del substrato superiori a 30 m, caratterizzati da un miglioramento delle proprietà meccaniche con la profondità e da valori di velocità equivalente compresi tra 180 m/s e 360 m/s."_s;
const QString D = u"[D] : Depositi di terreni a grana grossa scarsamente addensati o di terreni a grana fina scarsamente consistenti, con profondità del substrato superiori a 30 m, caratterizzati da un miglioramento delle proprietà meccaniche con la profondità e da valori di velocità equivalente compresi tra 100 e 180 m/s."_s;
const QString E = u"[E] : Terreni con caratteristiche e valori di velocità equivalente riconducibili a quelle definite per le categorie C o D, con profondità del substrato non superiore a 30 m."_s;
const QString RSLInversione = u"[RSL] : Sottosuolo non riconducibile alle categorie della Tab. 3.2.II: è necessaria un'analisi specifica di risposta sismica locale (§ 7.11.3), nel caso specifico a causa di inversioni di velocità con la profondità."_s;
const QString RSLVsBassa = u"[RSL] : Sottosuolo non riconducibile alle categorie della Tab. 3.2.II: è necessaria un'analisi specifica di risposta sismica locale (§ 7.11.3), nel caso specifico a causa di una velocità equivalente Vs,eq inferiore a 100 m/s."_s;
} // namespace ntc2018

namespace {

// What a row of a table looks at, read off the layers.
struct Strati
{
    float vs1;          // the top layer
    float V;            // Vs,30 or Vs,eq
    bool inversione;    // a layer slower than the one above it
    bool tuttiRoccia;   // every layer at 800 m/s or more
    // Both depths start at infinity, so a profile with no fast layer fails every "<= 3", "<= 20"
    // or "<= 30" test.
    double hSubstrato;  // top of the first layer below the surface at 800 m/s or more; inf if none
    double hSopra800;   // the same above 800 m/s
};

struct Riga
{
    // Captureless lambdas convert to this plain function pointer, so a table is a constant array
    // of rows.
    bool (*condizione)(const Strati &);
    // Addresses of the namespace-scope strings, dereferenced only when a row is read, so their
    // order of initialisation does not matter here.
    const QString *chiave;
    const QString *testo;
};

const QString chiaveA = u"A"_s;
const QString chiaveB = u"B"_s;
const QString chiaveC = u"C"_s;
const QString chiaveD = u"D"_s;
const QString chiaveE = u"E"_s;
const QString chiaveS1 = u"S1"_s;
const QString chiaveS2 = u"S2"_s;
const QString chiaveRSL = u"RSL"_s;

// Tab. 3.2.II of NTC 2008 as the first version reads it.
const std::array tabella2008{
    Riga{[](const Strati &s) { return s.inversione; }, &chiaveS2, &S2Inversione},
    Riga{[](const Strati &s) { return s.V < 100.0f; }, &chiaveS1, &S1},
    Riga{[](const Strati &s) { return s.V <= 360.0f && s.hSopra800 <= 20.0; }, &chiaveE, &E},
    Riga{[](const Strati &s) { return s.V < 180.0f; }, &chiaveD, &D},
    Riga{[](const Strati &s) { return s.V <= 360.0f; }, &chiaveC, &C},
    Riga{[](const Strati &s) { return s.V <= 800.0f; }, &chiaveB, &B},
    Riga{[](const Strati &s) { return s.vs1 < 800.0f && s.hSubstrato > 3.0; }, &chiaveS2, &S2Alterazione},
    Riga{[](const Strati &) { return true; }, &chiaveA, &A},
};

// Tab. 3.2.II of NTC 2018; the substrate is a formation with Vs not below 800 m/s.
const std::array tabella2018{
    Riga{[](const Strati &s) { return s.tuttiRoccia; }, &chiaveA, &ntc2018::A},
    Riga{[](const Strati &s) { return s.inversione; }, &chiaveRSL, &ntc2018::RSLInversione},
    Riga{[](const Strati &s) { return s.hSubstrato <= 3.0; }, &chiaveA, &ntc2018::A},
    Riga{[](const Strati &s) { return s.V < 100.0f; }, &chiaveRSL, &ntc2018::RSLVsBassa},
    Riga{[](const Strati &s) { return s.hSubstrato <= 30.0 && s.V <= 360.0f; }, &chiaveE, &ntc2018::E},
    Riga{[](const Strati &s) { return s.V < 180.0f; }, &chiaveD, &ntc2018::D},
    Riga{[](const Strati &s) { return s.V <= 360.0f; }, &chiaveC, &ntc2018::C},
    Riga{[](const Strati &) { return true; }, &chiaveB, &ntc2018::B},
};

// Each table's last row always matches, so the walk in valuta ends on a row. Worked case Vs1 =
// 200, Vs2 = 400, h = 10: Vs,30 = 300, with no inversion and no layer at 800, so both tables fall
// to C (row 4 of 2008, row 6 of 2018).
std::span<const Riga> tabella(Norma n)
{
    return n == Norma::NTC2018 ? std::span<const Riga>(tabella2018) : std::span<const Riga>(tabella2008);
}

// A depth or a velocity of 0 or below describes no ground; the check is withheld.
Motivo ingressiNonValidi(std::span<const StratoVs> strati)
{
    // Fewer than two layers leaves no layer over a half-space and is reported as a bad depth.
    if (strati.size() < 2)
        return Motivo::ProfonditaNonValida;
    // Thicknesses are checked before velocities, so a bad depth wins; the last layer's thickness
    // is skipped. The !(x > 0) form rejects NaN as well as 0 and negatives.
    for (std::size_t i = 0; i + 1 < strati.size(); ++i) {
        if (!(strati[i].spessore > 0.0f))
            return Motivo::ProfonditaNonValida;
    }
    if (!(strati[0].vs > 0.0f))
        return Motivo::Vs1NonValida;
    // Every layer below the first reports Vs2NonValida, whatever its index.
    for (std::size_t i = 1; i < strati.size(); ++i) {
        if (!(strati[i].vs > 0.0f))
            return Motivo::Vs2NonValida;
    }
    return Motivo::Nessuno;
}

// The depth over the travel time through the layers down to it, in double precision. A single
// layer over the whole depth gives its own velocity exactly, as the two-layer rules do.
double mediaArmonica(std::span<const StratoVs> strati, double profondita)
{
    double tempi = 0.0;
    double sopra = 0.0;
    for (std::size_t i = 0; i < strati.size(); ++i) {
        const bool ultimo = i + 1 == strati.size();
        const double spessore = strati[i].spessore;
        // The >= makes a boundary at exactly the target depth end in the layer above it; the last
        // layer takes the remainder, so its thickness is never read. E.g. {10 m, 200} over {-,
        // 400} to 30 m: 30 / (10/200 + 20/400) = 300.
        if (ultimo || sopra + spessore >= profondita) {
            if (i == 0)
                return strati[0].vs;
            return profondita / (tempi + (profondita - sopra) / static_cast<double>(strati[i].vs));
        }
        tempi += spessore / static_cast<double>(strati[i].vs);
        sopra += spessore;
    }
    // Reached only for an empty span; vs30 and valuta check the layers before averaging.
    return 0.0;
}

} // namespace

float vs30(std::span<const StratoVs> strati, Motivo &motivo) noexcept
{
    // On any reason the result is 0 and motivo says why.
    motivo = ingressiNonValidi(strati);
    if (motivo != Motivo::Nessuno)
        return 0.0f;
    // numeri::aSingola narrows the double; when it gives nothing the average is reported out of
    // range.
    const auto risultato = numeri::aSingola(mediaArmonica(strati, 30.0));
    if (!risultato) {
        motivo = Motivo::Vs30FuoriScala;
        return 0.0f;
    }
    return *risultato;
}

float vs30(float vsStrato1, float vsStrato2, float profondita, Motivo &motivo) noexcept
{
    // The depth h is the top layer's thickness; the half-space's 0 is never read.
    const StratoVs strati[] = {{profondita, vsStrato1}, {0.0f, vsStrato2}};
    return vs30(strati, motivo);
}

std::optional<float> vs30(float vsStrato1, float vsStrato2, float profondita, QString *errore)
{
    Motivo motivo = Motivo::Nessuno;
    const float v = vs30(vsStrato1, vsStrato2, profondita, motivo);
    if (motivo == Motivo::Nessuno)
        return v;
    // errore may be null; it is left untouched on success.
    if (errore)
        *errore = testoMotivo(motivo);
    return std::nullopt;
}

Valutazione valuta(Norma n, std::span<const StratoVs> strati) noexcept
{
    Valutazione v;
    const float V = vs30(strati, v.motivo);
    if (!v.ok())
        return v;
    constexpr double nessuno = std::numeric_limits<double>::infinity();
    // Starts from no inversion, all rock and no substrate; the loop can only set inversione, clear
    // tuttiRoccia and fill each depth once.
    Strati s{strati[0].vs, V, false, true, nessuno, nessuno};
    double profondita = 0.0;
    // profondita is the top of layer i while it is tested, because its thickness is added at the
    // end of the pass.
    for (std::size_t i = 0; i < strati.size(); ++i) {
        const float vs = strati[i].vs;
        if (i + 1 < strati.size() && vs > strati[i + 1].vs)
            s.inversione = true;
        if (vs < 800.0f)
            s.tuttiRoccia = false;
        // Index 0 is skipped, so a fast surface layer is not a substrate; tuttiRoccia covers a
        // profile that is rock throughout.
        if (i > 0 && vs >= 800.0f && s.hSubstrato == nessuno)
            s.hSubstrato = profondita;
        if (i > 0 && vs > 800.0f && s.hSopra800 == nessuno)
            s.hSopra800 = profondita;
        profondita += strati[i].spessore;
    }
    // Strictly below 30: a substrate at exactly 30 m keeps Vs,30, which is the same harmonic mean.
    // Worked case Vs1 = 200, Vs2 = 900, h = 10: Vs,30 = 30 / (0.05 + 0.0222) ≈ 415 and 2008 gives
    // B, while here Vs,eq over 10 m is 200 and the 2018 table stops at E with H = 10.
    if (n == Norma::NTC2018 && s.hSubstrato < 30.0) {
        // Only the layers above the substrate count.
        const auto Veq = numeri::aSingola(mediaArmonica(strati, s.hSubstrato));
        if (!Veq) {
            v.motivo = Motivo::Vs30FuoriScala;
            return v;
        }
        s.V = *Veq;
        v.profonditaH = static_cast<float>(s.hSubstrato);
    }
    const std::span<const Riga> t = tabella(n);
    std::size_t i = 0;
    // The last row is taken without testing its condition, which is always true anyway.
    while (i + 1 < t.size() && !t[i].condizione(s))
        ++i;
    v.vsEquivalente = s.V;
    // Both tables have eight rows, so the index fits in a byte.
    v.riga = static_cast<std::uint8_t>(i);
    if (n == Norma::NTC2018) {
        // Only row 0, every layer at 800 or more, counts as outcropping; an A from hSubstrato <= 3
        // at row 2 does not.
        v.substratoAffiorante = i == 0;
        // Inclusive here, though the Vs,eq step above needs strictly less than 30.
        v.substratoEntro30 = s.hSubstrato <= 30.0;
    }
    return v;
}

Valutazione valuta(Norma n, float vsStrato1, float vsStrato2, float profondita) noexcept
{
    const StratoVs strati[] = {{profondita, vsStrato1}, {0.0f, vsStrato2}};
    return valuta(n, strati);
}

Classificazione classificazione(Norma n, const Valutazione &v)
{
    Classificazione c;
    // On failure only errore is set; key and text stay empty and the velocity stays 0.
    if (!v.ok()) {
        c.errore = testoMotivo(v.motivo);
        return c;
    }
    c.vsEquivalente = v.vsEquivalente;
    c.profonditaH = v.profonditaH;
    c.substratoAffiorante = v.substratoAffiorante;
    c.substratoEntro30 = v.substratoEntro30;
    // Inside this namespace chiave(n, riga) is the table lookup below, not norma::chiave.
    c.chiave = chiave(n, v.riga);
    c.testo = testo(n, v.riga);
    return c;
}

Classificazione classifica(Norma n, float vsStrato1, float vsStrato2, float profondita)
{
    return classificazione(n, valuta(n, vsStrato1, vsStrato2, profondita));
}

int righe(Norma n)
{
    // Eight for both rule sets.
    return static_cast<int>(tabella(n).size());
}

const QString &chiave(Norma n, int riga)
{
    // riga must lie in 0 .. righe(n) - 1; no range check is made.
    return *tabella(n)[static_cast<std::size_t>(riga)].chiave;
}

const QString &testo(Norma n, int riga)
{
    return *tabella(n)[static_cast<std::size_t>(riga)].testo;
}

} // namespace categoria
