// SPDX-License-Identifier: GPL-3.0-or-later
#include "ricalcola.h"

#include "calcoli.h"
#include "errorecalcolo.h"
#include "numeri.h"
#include "rapporto.h"

using namespace Qt::StringLiterals;

namespace {

// Writes the "not available" forms to the status panels. Panel 1 (F1) is overwritten only when
// ancheF1 is true, so a non-normal variant keeps its valid F1. Panels 2 to 4 always get the n.d.
// texts, and panel 4 gets the grey disc.
void pannelliNonDisponibili(PannelliStato &pannelli, bool ancheF1)
{
    if (ancheF1)
        pannelli.scriviTesto(1, u"F1=n.d."_s);
    pannelli.scriviTesto(2, u"Ft=n.d."_s);
    pannelli.scriviTesto(3, u"diff.=n.d."_s);
    pannelli.scriviTesto(4, u"doppia risonanza: n.d."_s);
    pannelli.scriviImmagine(4, Disco::Grigio);
}

// A resonance verdict (Si) shows red and No shows green. Uncertain, unavailable and any
// out-of-range value show grey.
Disco discoVerdetto(Verdetto v)
{
    switch (v) {
    case Verdetto::Si:
        return Disco::Rosso;
    case Verdetto::No:
        return Disco::Verde;
    case Verdetto::Incerto:
    case Verdetto::NonDisponibile:
        break;
    }
    return Disco::Grigio;
}

} // namespace

// Copies the input texts one field to one field. Altezza is the only numeric field.
TestiRapporto testiRapporto(const Ingressi &ingressi)
{
    TestiRapporto t;
    t.struttura = ingressi.testoStruttura();
    t.profondita = ingressi.testoProf();
    t.litoStrato1 = ingressi.testoLitoSup();
    t.litoStrato2 = ingressi.testoLitoBedrock();
    t.vsStrato1 = ingressi.testoVs();
    t.vsStrato2 = ingressi.testoVs1();
    t.altezza = ingressi.AltezzaH();
    return t;
}

std::optional<QString> Ricalcola(const Ingressi &ingressi, BoxRapporto &box, PannelliStato &pannelli,
                                 const QDateTime &adesso)
{
    RisultatoVerifica r;
    // Only ErroreCalcolo is caught here; any other exception propagates to the caller.
    try {
        r = Calcoli(ingressi).Verifica();
    } catch (const ErroreCalcolo &errore) {
        // On failure the box is emptied and the caret reset, so no stale report stays beside the
        // new inputs.
        box.setText(QString());
        box.setSelStart(0);
        pannelliNonDisponibili(pannelli, true);
        pannelli.scriviTesto(5, errore.messaggio());
        return errore.messaggio();
    }

    // The new report replaces the old at once: emptying the box first made it lay out and
    // repaint twice, its scroll bar hidden and shown again, on every key.
    const TestoRapporto rapporto = componiRapporto(r, testiRapporto(ingressi));
    box.setText(rapporto.testo);

    pannelli.scriviTesto(1, u"F1="_s + numeri::mostra(r.F1.valore) + u" Hz"_s);
    if (r.variante == Variante::Normale) {
        pannelli.scriviTesto(2, u"Ft="_s + numeri::mostra(r.Ft.valore) + u" Hz"_s);
        pannelli.scriviTesto(3, u"diff.="_s + numeri::mostraIntero(*r.differenza) + u" %"_s);
    } else {
        // Passing false keeps the F1 just written in panel 1, because F1 exists in every variant.
        pannelliNonDisponibili(pannelli, false);
    }
    // With measurements the verdict panel says that it shows the measured comparison.
    const bool misurato = r.haConfrontiMisurati();
    // When there are no measurements and the variant is not normal, panel 4 keeps the n.d. text
    // and grey disc set by pannelliNonDisponibili.
    if (misurato || r.variante == Variante::Normale) {
        const Verdetto v = r.verdettoMostrato();
        pannelli.scriviTesto(4, (misurato ? u"misure: "_s : u"doppia risonanza: "_s) + verifica::parola(v));
        pannelli.scriviImmagine(4, discoVerdetto(v));
    }
    pannelli.scriviTesto(5, u"elaborato il "_s + numeri::dataOra(adesso));

    // Underlining is applied after setText, since the offsets refer to the new text. Each range is
    // selected and then underlined.
    for (const IntervalloTesto &s : rapporto.sottolineati) {
        box.setSelStart(s.inizio);
        box.setSelLength(s.lunghezza);
        box.setSelUnderline(true);
    }
    // Moves the caret back to the start, which also ends the last underline selection.
    box.setSelStart(0);
    return std::nullopt;
}
