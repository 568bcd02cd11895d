// SPDX-License-Identifier: GPL-3.0-or-later
#include "calcoli.h"

#include "errorecalcolo.h"
#include "numeri.h"
#include "verifica.h"

#include <cmath>

using namespace Qt::StringLiterals;



namespace {

// Turns a text into a float through numeri::leggi and throws ErroreCalcolo with the caller's
// message when that gives nothing, so each input getter either returns a number or names the bad
// field.
float numero(const QString &testo, const QString &seNonValido)
{
    const auto valore = numeri::leggi(testo);
    if (!valore)
        throw ErroreCalcolo(seNonValido);
    return *valore;
}

// Unwraps a value-layer result: when its ok() fails, the Grandezza's own error text becomes the
// exception.
float valore(const Grandezza &g)
{
    if (!g.ok())
        throw ErroreCalcolo(g.errore);
    return g.valore;
}

} // namespace

Calcoli::Calcoli(const Ingressi &ingressi, BoxRapporto *box, PannelliStato *pannelli)
    : m_ingressi(ingressi), m_box(box), m_pannelli(pannelli)
{
}

float Calcoli::h() const
{
    return numero(m_ingressi.testoProf(), u"Profondità del piano di separazione non valida"_s);
}

float Calcoli::Vs1() const
{
    return numero(m_ingressi.testoVs(), u"Vs del I strato non valida"_s);
}

float Calcoli::Vs2() const
{
    // Layer 2's velocity comes from testoVs1 (txtVs1); layer 1's comes from testoVs, in Vs1 above.
    return numero(m_ingressi.testoVs1(), u"Vs del II strato non valida"_s);
}

float Calcoli::PeriodoT1() const
{
    return valore(verifica::periodoT1(m_ingressi.AltezzaH(), m_ingressi.C1()));
}

float Calcoli::FrequenzaF1() const
{
    return valore(verifica::frequenzaF1(m_ingressi.AltezzaH(), m_ingressi.C1()));
}

float Calcoli::AmpiezzaPicco() const
{
    const float vs1 = Vs1();
    const float vs2 = Vs2();
    return valore(verifica::ampiezzaPicco(vs1, vs2));
}

float Calcoli::Vs30() const
{
    // The depth is read before the velocities, so a bad depth is the error reported even when a
    // velocity text is also bad.
    const float spessore = h();
    const float vs1 = Vs1();
    const float vs2 = Vs2();
    QString motivo;
    const auto v = categoria::vs30(vs1, vs2, spessore, &motivo);
    if (!v)
        throw ErroreCalcolo(motivo);
    return *v;
}

float Calcoli::FrequenzaFt() const
{
    const float vs1 = Vs1();
    const float spessore = h();
    return valore(verifica::frequenzaFt(vs1, spessore));
}

std::int16_t Calcoli::DifferenzaPercentuale() const
{
    // Ft is computed first, so a bad Vs1 or depth is reported before any fault of the building's
    // F1; both are widened to double for the comparison.
    const double ft = FrequenzaFt();
    const double f1 = FrequenzaF1();
    QString motivo;
    const auto d = verifica::differenzaPercentuale(ft, f1, &motivo);
    if (!d)
        throw ErroreCalcolo(motivo);
    return *d;
}

QString Calcoli::EsitoVerifica() const
{
    const int d = DifferenzaPercentuale();
    // The threshold is inclusive: a difference of 50 gives SI, 51 gives NO.
    const bool vulnerabile = d <= 50;
    // Without panels only the sentence is returned; with them, status panel 4 also gets the text
    // and a red or green disc.
    if (m_pannelli) {
        m_pannelli->scriviTesto(4, vulnerabile ? u"doppia risonanza: SI"_s : u"doppia risonanza: NO"_s);
        m_pannelli->scriviImmagine(4, vulnerabile ? Disco::Rosso : Disco::Verde);
    }
    return vulnerabile ? esito::FraseSi : esito::FraseNo;
}

void Calcoli::PulisciRapporto() const
{
    if (!m_box)
        return;
    // Empties the report and moves the selection start to 0; nothing happens when the window gave
    // no box.
    m_box->setText(QString());
    m_box->setSelStart(0);
}

void Calcoli::SottolineaTitoli() const
{
    if (!m_box)
        return;
    for (const QString &titolo : {titoli::fabbricato, titoli::terreno}) {
        // Only the first case-insensitive occurrence of each title is underlined; a title absent
        // from the text is skipped.
        const qsizetype posizione = m_box->text().indexOf(titolo, 0, Qt::CaseInsensitive);
        if (posizione < 0)
            continue;
        m_box->setSelStart(static_cast<int>(posizione));
        m_box->setSelLength(static_cast<int>(titolo.size()));
        m_box->setSelUnderline(true);
    }
    // Puts the selection start back at 0 after the last title.
    m_box->setSelStart(0);
}

QString Calcoli::NotaTipologia() const
{
    return notaTipologia(m_ingressi.testoStruttura());
}

QString Calcoli::CategoriaSottosuolo() const
{
    // Classifica throws when the inputs cannot be classified, so a failure surfaces as
    // ErroreCalcolo rather than as an empty text.
    return Classifica().testo;
}

Classificazione Calcoli::Classifica() const
{
    const float vs1 = Vs1();
    const float vs2 = Vs2();
    const float spessore = h();
    const Classificazione c = categoria::classifica(m_ingressi.norma(), vs1, vs2, spessore);
    if (!c.ok())
        throw ErroreCalcolo(c.errore);
    return c;
}

DatiVerifica Calcoli::Dati() const
{
    DatiVerifica d;
    d.altezza = m_ingressi.AltezzaH();
    d.c1 = m_ingressi.C1();
    // The texts are read in the order the report first needs them, so the first bad one is named.
    d.vsStrato2 = Vs2();
    d.vsStrato1 = Vs1();
    d.misure = m_ingressi.misure();
    d.profilo = m_ingressi.profilo();
    // The depth is parsed without throwing first, so that when it is bad, F1 can still be
    // evaluated and any height or C1 error thrown ahead of the depth's.
    const auto spessore = numeri::leggi(m_ingressi.testoProf());
    if (!spessore) {
        // The building's values come before the depth in the report.
        valore(verifica::frequenzaF1(d.altezza, d.c1));
        // Reached only when the depth text is bad, so this call re-reads that text and throws its
        // message.
        h();
    }
    // Only reached with a value, since the branch above ends in a throw.
    d.profondita = *spessore;
    return d;
}

RisultatoVerifica Calcoli::Verifica() const
{
    // Dati() throws first for unreadable texts; a failure of the whole check then throws its own
    // text.
    RisultatoVerifica r = verifica::calcola(Dati(), m_ingressi.norma());
    if (!r.ok())
        throw ErroreCalcolo(r.errore);
    return r;
}
