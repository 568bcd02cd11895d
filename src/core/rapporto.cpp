// SPDX-License-Identifier: GPL-3.0-or-later
#include "rapporto.h"

#include "catalogo.h"
#include "numeri.h"

using namespace Qt::StringLiterals;

namespace esito {
// Both phrases are appended directly after a percentage ("… 30 % ") or after "risulta ", so each
// one opens with the comparison against the 50% threshold. The estimate conclusion and the
// measured conclusion share them.
const QString FraseSi = u"<=50%, da cui se ne deduce vulnerabilità ad effetti di amplificazione sismica locale per doppia risonanza."_s;
const QString FraseNo = u"> 50%, da cui si deduce che si possono ragionevolmente escludere effetti di amplificazione sismica locale per doppia risonanza."_s;
} // namespace esito

namespace titoli {
const QString fabbricato = u"Caratteristiche del fabbricato"_s;
const QString terreno = u"Caratteristiche del terreno"_s;
} // namespace titoli

QString notaTipologia(const QString &struttura)
{
    // An exact, case-sensitive match with tipologie::altraTipologia adds the bracketed note; every
    // other frame type gets an empty string.
    return struttura == tipologie::altraTipologia ? u" (muratura, mista, ecc.)"_s : QString();
}

namespace {

// Every line in the report ends with CR LF because underline offsets are counted in the box's
// plain-text view, where each line end takes two characters. Using a different ending would shift
// every underlined range.
const QString crlf = u"\r\n"_s;
const QString punto = u"\u2022 "_s;

// NTC2018 cites the 2019 Circular; every other norm falls to the NTC08 paragraph.
QString paragrafoPeriodo(Norma norma)
{
    const QString fonte = norma == Norma::NTC2018 ? u"paragrafo C7.3.3.2 Circolare n. 7/2019, NTC 2018"_s
                                                   : u"paragrafo 7.3.3.2 NTC08"_s;
    return u"La stima del periodo del modo di vibrare principale nella direzione in esame (T1) viene fatta secondo l'analisi lineare statica ("_s
           + fonte
           + u") alle condizioni che questo non superi 2.5\u00B7Tc o Td e che la costruzione sia regolare in altezza, viene fatta per costruzioni civili e industriali con altezza non superiore ai 40 m, con massa uniformemente distribuita lungo l'altezza medesima."_s;
}

QString rigaVelocita(const RisultatoVerifica &r, const TestiRapporto &testi, const QLocale &locale)
{
    const Classificazione &c = r.categoria;
    const QString V = numeri::mostra(c.vsEquivalente, locale);
    // Under NTC2008 the line gives only Vs,30 and the category, with no bedrock depth clause.
    if (r.norma == Norma::NTC2008) {
        return punto + u"Velocità equivalente onde di taglio a 30 m da piano fondale (punto 3.2.2 NTC08) Vs,30="_s + V
               + u" m/s"_s + u" a cui è associabile la categoria di sottosuolo "_s + c.testo;
    }
    QString profondita;
    // The depth clause has three cases: outcropping bedrock; bedrock within 30 m; or bedrock
    // beyond 30 m, where H is fixed at 30. For bedrock within 30 m, the depth is the profile's
    // computed H when a profile exists, and otherwise the depth text exactly as the user typed it.
    if (c.substratoAffiorante)
        profondita = u", substrato affiorante"_s;
    else if (c.substratoEntro30)
        profondita = u", substrato (Vs\u2265800 m/s) a "_s
                     + (r.profilo ? numeri::mostra(c.profonditaH, locale) : testi.profondita) + u" m da piano fondale"_s;
    else
        profondita = u", substrato oltre 30 m (H=30 m)"_s;
    return punto + u"Velocità equivalente onde di taglio (punto 3.2.2 NTC 2018) Vs,eq="_s + V + u" m/s"_s + profondita
           + u" a cui è associabile la categoria di sottosuolo "_s + c.testo;
}

const QString titoloSperimentale = u"4.VERIFICA CON DATI SPERIMENTALI"_s;
const QString titoloProfilo = u"5.PROFILO DI VELOCITÀ"_s;

// The profile the ground was taken from: its layers, its Vs figures and its frequencies.
QString sezioneProfilo(const RisultatoVerifica &r, const QLocale &locale)
{
    // Dereferenced without a check: the caller, componiRapporto, calls this only when r.profilo is
    // set.
    const ProfiloVerifica &p = *r.profilo;
    auto mostra = [&locale](float v) { return numeri::mostra(v, locale); };
    QString t = crlf + titoloProfilo + crlf;
    t += u"Profilo delle velocità delle onde di taglio a "_s + numeri::mostraIntero(p.numeroStrati(), locale)
         + u" strati, l'ultimo dei quali è il semispazio, da piano fondale."_s + crlf;
    // Running depth of the top of the current layer. For thicknesses 3 and 5 followed by the
    // half-space, the rows read 0–3 m, 3–8 m, and "from 8 m onwards". The half-space's own
    // thickness is never added.
    float profondita = 0.0f;
    for (qsizetype i = 0; i < p.strati.size(); ++i) {
        const StratoProfiloVerifica &s = p.strati.at(i);
        // The last entry is always treated as the half-space. An empty layer list prints no layer
        // rows.
        const bool semispazio = i == p.strati.size() - 1;
        QString riga = punto;
        if (semispazio) {
            riga += u"Semispazio (da "_s + mostra(profondita) + u" m in poi): "_s;
        } else {
            riga += numeri::mostraIntero(static_cast<int>(i + 1), locale) + u"° strato (da "_s + mostra(profondita) + u" m a "_s
                    + mostra(profondita + s.spessore) + u" m): "_s;
            profondita += s.spessore;
        }
        // An empty lithology is simply left out, so the row starts directly with "Vs=".
        if (!s.litologia.isEmpty())
            riga += s.litologia + u" con "_s;
        riga += u"Vs="_s + mostra(s.vs) + u" m/s, \u03B3="_s + mostra(s.gamma) + u" kN/m\u00B3, \u03BE="_s
                + mostra(s.smorzamento) + u" %"_s;
        t += riga + crlf;
    }
    const Classificazione &c = p.categoria;
    // The profile's own classification is shown here. NTC2008 gives Vs,30 alone, while later norms
    // also give the depth H used in Vs,eq.
    if (r.norma == Norma::NTC2008) {
        t += punto + u"Vs,30="_s + mostra(c.vsEquivalente) + u" m/s, categoria di sottosuolo "_s + c.testo + crlf;
    } else {
        t += punto + u"Vs,eq="_s + mostra(c.vsEquivalente) + u" m/s con H="_s + mostra(c.profonditaH)
             + u" m, categoria di sottosuolo "_s + c.testo + crlf;
    }
    t += punto + u"Frequenza dal tempo di percorso delle onde di taglio f=1/(4\u03A3h/Vs)="_s + mostra(p.frequenzaPercorso)
         + u" Hz"_s + crlf;
    if (p.picchi.isEmpty()) {
        t += punto + u"La funzione di trasferimento non ha picchi nelle frequenze calcolate."_s + crlf;
    } else {
        QStringList picchi;
        // The peaks are listed in the order the profile holds them, separated by "; ".
        for (qsizetype i = 0; i < p.picchi.size(); ++i) {
            picchi.append(mostra(p.picchi.at(i).frequenza) + u" Hz (amplificazione "_s + mostra(p.picchi.at(i).ampiezza)
                          + u")"_s);
        }
        t += punto + u"Picchi della funzione di trasferimento (onde SH a incidenza verticale): "_s + picchi.join(u"; "_s)
             + crlf;
    }
    return t;
}

QString nomeFonte(const Confronto &c)
{
    // Trasversale, and any value outside the listed cases, leaves the switch and gets the
    // transverse wording.
    switch (c.fonte) {
    case Confronto::Fonte::Stimata:
        return u"frequenza stimata F1="_s;
    case Confronto::Fonte::Longitudinale:
        return u"frequenza misurata in direzione longitudinale F="_s;
    case Confronto::Fonte::Trasversale:
        break;
    }
    return u"frequenza misurata in direzione trasversale F="_s;
}

QString esitoConfronto(Verdetto v)
{
    // NonDisponibile, and any value outside the listed cases, reads "n.d.".
    switch (v) {
    case Verdetto::Si:
        return u"doppia risonanza: SI"_s;
    case Verdetto::No:
        return u"doppia risonanza: NO"_s;
    case Verdetto::Incerto:
        return u"doppia risonanza: incerta"_s;
    case Verdetto::NonDisponibile:
        break;
    }
    return u"doppia risonanza: n.d."_s;
}

// The comparison on measured values, after the conclusion of the estimate.
QString sezioneMisure(const RisultatoVerifica &r, const QLocale &locale)
{
    const MisureSperimentali &m = r.misure;
    auto mostra = [&locale](float v) { return numeri::mostra(v, locale); };
    auto intero = [&locale](int v) { return numeri::mostraIntero(v, locale); };

    QString t = crlf + titoloSperimentale + crlf;
    // When f0 was measured, the source is either the H/V curve file, with its window count if
    // known, or a manual entry. The ± σ, A0 and SESAME parts each appear only when their own value
    // exists.
    if (m.f0) {
        if (!m.fileCurva.isEmpty()) {
            QString fonte = u"Misura di rumore ambientale a stazione singola (rapporto spettrale H/V) dal file «"_s
                            + m.fileCurva + u"»"_s;
            if (m.finestre)
                fonte += u", "_s + intero(*m.finestre) + u" finestre"_s;
            t += fonte + u"."_s + crlf;
        } else {
            t += u"Frequenza fondamentale del terreno da misura sperimentale, inserita manualmente."_s + crlf;
        }
        QString f0 = punto + u"Frequenza fondamentale del terreno misurata f0="_s + mostra(*m.f0);
        if (m.sigmaF0)
            f0 += u" ± "_s + mostra(*m.sigmaF0);
        t += f0 + u" Hz"_s + crlf;
        if (m.A0)
            t += punto + u"Ampiezza del picco H/V A0="_s + mostra(*m.A0) + crlf;
        // The SESAME line needs both counts. With only one of them, the line is omitted.
        if (m.sesameAffidabili && m.sesameChiari) {
            t += punto + u"Criteri SESAME (2004): curva affidabile: "_s + intero(*m.sesameAffidabili) + u" su 3; picco chiaro: "_s
                 + intero(*m.sesameChiari) + u" su 6, ne servono 5"_s + crlf;
        }
    } else if (r.variante == Variante::Normale) {
        t += u"Frequenza del terreno non misurata: il confronto usa quella stimata Ft="_s + mostra(r.Ft.valore) + u" Hz."_s
             + crlf;
    }

    // The origin of the building measurements is printed only when at least one measured building
    // frequency exists.
    if (!m.origineFabbricato.isEmpty() && (m.f1Longitudinale || m.f1Trasversale))
        t += m.origineFabbricato + crlf;
    for (const Confronto &c : r.confronti) {
        QString riga = punto + u"Fabbricato, "_s + nomeFonte(c) + mostra(c.fabbricato) + u" Hz: "_s;
        // A comparison that failed prints only its error text, with no difference or verdict.
        if (!c.errore.isEmpty()) {
            t += riga + c.errore + crlf;
            continue;
        }
        riga += u"differenza percentuale "_s + intero(c.differenza) + u" %"_s;
        // The min–max range appears only when σ actually widened it, that is, when σ > 0 moved at
        // least one of the ends.
        if (c.differenzaMinima != c.differenzaMassima) {
            riga += u" (da "_s + intero(c.differenzaMinima) + u" % a "_s + intero(c.differenzaMassima)
                    + u" % entro f0 ± σf)"_s;
        }
        riga += u", "_s + esitoConfronto(c.verdetto);
        if (c.sottoTerreno)
            riga += u" (frequenza del fabbricato inferiore a quella del terreno)"_s;
        t += riga + crlf;
    }

    // No comparisons means there was neither a measured f0 nor an estimated Ft, so the section
    // closes on that statement.
    if (r.confronti.isEmpty()) {
        t += u"In conclusione, la frequenza del terreno non è né misurata né stimabile: il confronto con le frequenze del fabbricato non è eseguibile."_s
             + crlf;
        return t;
    }
    // NonDisponibile shares the "No" phrase with No. Uncertain gets its own sentence.
    switch (r.verdettoMostrato()) {
    case Verdetto::Si:
        t += u"In conclusione, sulla base delle misure sperimentali la differenza percentuale risulta "_s + esito::FraseSi + crlf;
        break;
    case Verdetto::Incerto:
        t += u"In conclusione, sulla base delle misure sperimentali l'esito è incerto: entro l'incertezza della frequenza del terreno (f0 ± σf) la differenza percentuale comprende la soglia del 50%, per cui non si possono escludere effetti di amplificazione sismica locale per doppia risonanza."_s
             + crlf;
        break;
    case Verdetto::No:
    case Verdetto::NonDisponibile:
        t += u"In conclusione, sulla base delle misure sperimentali la differenza percentuale risulta "_s + esito::FraseNo + crlf;
        break;
    }
    return t;
}

} // namespace

TestoRapporto componiRapporto(const RisultatoVerifica &r, const TestiRapporto &testi, const QLocale &locale)
{
    // Every float in the report goes through numeri::mostra with the given locale, so the decimal
    // separator matches the user's.
    auto mostra = [&locale](float v) { return numeri::mostra(v, locale); };
    // Formatted once, because F1 appears both in the building features and in the conclusion.
    const QString f1 = mostra(r.F1.valore);

    QString t;
    t.reserve(4096);
    t += u"1.PREMESSA"_s + crlf;
    t += u"Il seguente rapportino ha lo scopo di stimare il fenomeno della doppia risonanza fabbricato/terreno, responsabile della maggior parte dei danni in caso di sisma."_s + crlf;
    t += u"Questa è solo una prima approssimazione del fenomeno, a scopo prevalentemente didattico;  si ricorda che per un'analisi specifica è necessaria l'esecuzione di prove sperimentali sia sul fabbricato che sul terreno (ad esempio con il tromografo)."_s + crlf;
    t += crlf;
    t += u"2.ANALISI DEL FABBRICATO"_s + crlf;
    t += paragrafoPeriodo(r.norma) + crlf;
    t += crlf;
    t += titoli::fabbricato + u":"_s + crlf;
    t += punto + u"Altezza da piano fondale H="_s + mostra(testi.altezza) + u" m"_s + crlf;
    t += punto + u"Struttura a telaio in "_s + testi.struttura
         + notaTipologia(testi.struttura) + crlf;
    t += punto + u"Periodo T1= "_s + mostra(r.T1.valore) + u" s"_s + crlf;
    t += punto + u"Frequenza di risonanza F1= "_s + f1 + u" Hz"_s + crlf;
    t += crlf;
    t += titoli::terreno + u" (bi-strato):"_s + crlf;
    // Depth, lithologies and Vs for the two-layer ground are quoted exactly as typed
    // (TestiRapporto), not reformatted.
    t += punto + u"I  strato (da 0 m a "_s + testi.profondita + u" m da piano fondazione): "_s + testi.litoStrato1
         + u" con Vs="_s + testi.vsStrato1 + u"m/s"_s + crlf;
    t += punto + u"II strato (da "_s + testi.profondita + u" m da piano fondazione in poi): "_s + testi.litoStrato2
         + u" con Vs="_s + testi.vsStrato2 + u"m/s"_s + crlf;
    t += rigaVelocita(r, testi, locale) + crlf;

    const QString A = mostra(r.A.valore);
    switch (r.variante) {
    case Variante::Normale: {
        const QString ft = mostra(r.Ft.valore);
        t += punto + u"Ampiezza teorica del picco di risonanza="_s + A + u" dB"_s + crlf;
        if (r.profilo) {
            t += punto + u"Frequenza di risonanza del terreno Ft (profilo a "_s
                 + numeri::mostraIntero(r.profilo->numeroStrati(), locale) + u" strati, funzione di trasferimento)="_s + ft
                 + u" Hz"_s + crlf;
        } else {
            t += punto + u"Frequenza di risonanza del terreno Ft="_s + ft + u" Hz"_s + crlf;
        }
        t += crlf;
        t += u"3.VERIFICA DOPPIA RISONANZA FABBRICATO/TERRENO"_s + crlf;
        // If no difference was computed, 0 is printed.
        const QString d = numeri::mostraIntero(r.differenza.value_or(0), locale);
        // Only Verdetto::Si selects the resonance phrase. Every other verdict reads as "No" here.
        const QString frase = r.verdetto == Verdetto::Si ? esito::FraseSi : esito::FraseNo;
        t += u"In conclusione, essendo la frequenza di risonanza del fabbricato T1= "_s + f1 + u" Hz e quella del terreno Ft="_s
             + ft + u" Hz, si avrà una differenza percentuale pari a "_s + d + u" % "_s + frase + crlf;
        break;
    }
    case Variante::Inversione:
        t += punto + u"Ampiezza teorica del picco di risonanza="_s + A + u" dB - valore negativo, inversione di velocità con la profondità."_s + crlf;
        t += punto + u"Frequenza di risonanza del terreno non calcolabile in quanto risulta una inversione di velocità con rapporto spettrale H/V<1."_s + crlf;
        t += crlf;
        t += u"3.VERIFICA DOPPIA RISONANZA FABBRICATO/TERRENO"_s + crlf;
        t += u"In conclusione, la frequenza di risonanza del fabbricato è T1= "_s + f1 + u" Hz mentre quella del terreno non è determinabile, in quanto il terreno risulta più rigido in superficie rispetto a quello più profondo."_s + crlf;
        break;
    case Variante::Omogeneo:
        t += punto + u"Ampiezza teorica del picco di risonanza="_s + A + u" dB - assenza di picco."_s + crlf;
        t += punto + u"Frequenza di risonanza del terreno non calcolabile in quanto esso risulta omogeneo con rapporto spettrale nell'intorno H/V=1."_s + crlf;
        t += crlf;
        t += u"3.VERIFICA DOPPIA RISONANZA FABBRICATO/TERRENO"_s + crlf;
        t += u"In conclusione, la frequenza di risonanza del fabbricato è T1= "_s + f1 + u" Hz mentre quella del terreno non è determinabile, in quanto il terreno risulta omogeneo."_s + crlf;
        break;
    }

    // -1 marks an absent section. Each section starts with CR LF before its title, so the title
    // begins two characters after the current end. For t.size() = 1000, the title starts at 1002.
    qsizetype titoloMisure = -1;
    if (!r.misure.vuote()) {
        titoloMisure = t.size() + crlf.size();
        t += sezioneMisure(r, locale);
    }
    qsizetype inizioProfilo = -1;
    if (r.profilo) {
        inizioProfilo = t.size() + crlf.size();
        t += sezioneProfilo(r, locale);
    }

    TestoRapporto rapporto;
    // The headings' first occurrences: a lithology or a frame type typed by the user comes later.
    for (const QString &titolo : {titoli::fabbricato, titoli::terreno}) {
        // Matching is case-insensitive, and only the first occurrence is taken. A heading that is
        // not found adds no range.
        const qsizetype posizione = t.indexOf(titolo, 0, Qt::CaseInsensitive);
        if (posizione >= 0)
            rapporto.sottolineati.append({static_cast<int>(posizione), static_cast<int>(titolo.size())});
    }
    if (titoloMisure >= 0)
        rapporto.sottolineati.append({static_cast<int>(titoloMisure), static_cast<int>(titoloSperimentale.size())});
    if (inizioProfilo >= 0)
        rapporto.sottolineati.append({static_cast<int>(inizioProfilo), static_cast<int>(titoloProfilo.size())});
    rapporto.testo = std::move(t);
    return rapporto;
}
