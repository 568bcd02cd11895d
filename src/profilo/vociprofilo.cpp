// SPDX-License-Identifier: GPL-3.0-or-later
#include "vociprofilo.h"

#include "fileprofilo.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace profilo {

namespace {

std::optional<double> leggiNumero(const QString &testo)
{
    bool ok = false;
    // Parses with the C locale, so only a point is accepted as the decimal separator. Text that
    // does not parse is refused, and so are infinities and NaN.
    const double v = QLocale::c().toDouble(testo, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// "a;b;c;vp;litologia" (with the thickness first for a layer) into a layer, checked.
std::optional<Strato> leggiStrato(const QString &valore, bool semispazio)
{
    // A layer has four leading numbers (thickness, Vs, gamma, damping) and the half-space three.
    // The +2 also requires the vp field and at least one lithology field. For example,
    // "300;19;2;;" splits into five parts, and 3 + 2 = 5 is accepted.
    const int numeri = semispazio ? 3 : 4;
    const QStringList parti = valore.split(u';');
    if (parti.size() < numeri + 2)
        return std::nullopt;
    double v[4] = {};
    for (int i = 0; i < numeri; ++i) {
        const auto letto = leggiNumero(parti.at(i));
        if (!letto)
            return std::nullopt;
        v[i] = *letto;
    }
    Strato s;
    int k = 0;
    // k walks through v, so for the half-space, which has no thickness, Vs is read from v[0].
    if (!semispazio)
        s.spessore = v[k++];
    s.vs = v[k++];
    s.gamma = v[k++];
    s.smorzamento = v[k++];
    // An empty vp field leaves vp unset. A vp that is present must be a positive number.
    if (!parti.at(numeri).isEmpty()) {
        const auto vp = leggiNumero(parti.at(numeri));
        if (!vp || !(*vp > 0.0))
            return std::nullopt;
        s.vp = *vp;
    }
    // Everything after the vp field is joined again with ';', so a lithology that contains ';'
    // survives the split.
    s.litologia = filedati::leggiTesto(parti.mid(numeri + 1).join(u';'));
    // The values must be ones the window accepts.
    Profilo prova;
    prova.strati.append(s);
    if (semispazio)
        prova.strati.first().spessore = 1.0; // a half-space has none
    prova.semispazio = s;
    if (!difetti(prova).isEmpty())
        return std::nullopt;
    return s;
}

QString scriviStrato(const Strato &s, bool semispazio)
{
    QStringList parti;
    if (!semispazio)
        parti.append(scriviNumero(s.spessore));
    parti << scriviNumero(s.vs) << scriviNumero(s.gamma) << scriviNumero(s.smorzamento) << (s.vp ? scriviNumero(*s.vp) : QString())
          << filedati::scriviTesto(s.litologia);
    return parti.join(u';');
}

} // namespace

QList<filedati::Voce> voci(const Profilo &p, bool usa)
{
    QList<filedati::Voce> elenco;
    if (p.vuoto())
        return elenco;
    // The key is written only when usa is set. daVoci leaves usa false when the key is absent.
    if (usa)
        elenco.append({chiaveUsa, u"1"_s});
    for (const Strato &s : p.strati)
        elenco.append({chiaveStrato, scriviStrato(s, false)});
    elenco.append({chiaveSemispazio, scriviStrato(p.semispazio, true)});
    return elenco;
}

std::optional<ProfiloSalvato> daVoci(const QList<filedati::Voce> &voci)
{
    ProfiloSalvato salvato;
    bool semispazio = false;
    for (const filedati::Voce &v : voci) {
        if (v.chiave == chiaveUsa) {
            // Any value other than "1" after trimming, "0" included, gives false.
            salvato.usa = v.valore.trimmed() == u"1"_s;
        } else if (v.chiave == chiaveStrato) {
            // One bad layer or half-space line rejects the whole profile; the line is not just
            // skipped.
            const auto s = leggiStrato(v.valore, false);
            if (!s)
                return std::nullopt;
            salvato.profilo.strati.append(*s);
        } else if (v.chiave == chiaveSemispazio) {
            const auto s = leggiStrato(v.valore, true);
            if (!s)
                return std::nullopt;
            salvato.profilo.semispazio = *s;
            semispazio = true;
        }
    }
    if (salvato.profilo.strati.isEmpty() || !semispazio)
        return std::nullopt;
    return salvato;
}

bool usaValido(const QString &valore)
{
    // Only an exact "0" or "1" passes. Unlike daVoci, this check does no trimming.
    return valore == u"0"_s || valore == u"1"_s;
}

bool stratoValido(const QString &valore)
{
    return leggiStrato(valore, false).has_value();
}

bool semispazioValido(const QString &valore)
{
    return leggiStrato(valore, true).has_value();
}

} // namespace profilo
