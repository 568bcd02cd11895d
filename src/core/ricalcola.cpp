#include "ricalcola.h"

#include "calcoli.h"
#include "errorecalcolo.h"
#include "numeri.h"

using namespace Qt::StringLiterals;

namespace {

const QString crlf = u"\r\n"_s;
const QString punto = u"\u2022 "_s;

Variante sceltaVariante(const Calcoli &calcoli)
{
    const float vs2 = calcoli.Vs2();
    const float vs1 = calcoli.Vs1();
    if (vs2 > vs1)
        return Variante::Normale;
    if (vs2 == vs1)
        return Variante::Omogeneo;
    return Variante::Inversione;
}

QString componi(const Ingressi &ingressi, const Calcoli &calcoli, Variante variante)
{
    using numeri::mostra;

    const QString struttura = ingressi.testoStruttura();
    const QString prof = ingressi.testoProf();
    const QString litoSup = ingressi.testoLitoSup();
    const QString vs = ingressi.testoVs();
    const QString prof2 = ingressi.testoProf();
    const QString litoBedrock = ingressi.testoLitoBedrock();
    const QString vs1 = ingressi.testoVs1();

    QString t;
    t.reserve(4096);
    t += u"1.PREMESSA"_s + crlf;
    t += u"Il seguente rapportino ha lo scopo di stimare il fenomeno della doppia risonanza fabbricato/terreno, responsabile della maggior parte dei danni in caso di sisma."_s + crlf;
    t += u"Questa è solo una prima approssimazione del fenomeno, a scopo prevalentemente didattico;  si ricorda che per un'analisi specifica è necessaria l'esecuzione di prove sperimentali sia sul fabbricato che sul terreno (ad esempio con il tromografo)."_s + crlf;
    t += crlf;
    t += u"2.ANALISI DEL FABBRICATO"_s + crlf;
    t += u"La stima del periodo del modo di vibrare principale nella direzione in esame (T1) viene fatta secondo l'analisi lineare statica (paragrafo 7.3.3.2 NTC08) alle condizioni che questo non superi 2.5\u00B7Tc o Td e che la costruzione sia regolare in altezza, viene fatta per costruzioni civili e industriali con altezza non superiore ai 40 m, con massa uniformemente distribuita lungo l'altezza medesima."_s + crlf;
    t += crlf;
    t += u"Caratteristiche del fabbricato:"_s + crlf;
    t += punto + u"Altezza da piano fondale H="_s + mostra(ingressi.AltezzaH()) + u" m"_s + crlf;
    t += punto + u"Struttura a telaio in "_s + struttura + calcoli.NotaTipologia() + crlf;
    t += punto + u"Periodo T1= "_s + mostra(calcoli.PeriodoT1()) + u" s"_s + crlf;
    t += punto + u"Frequenza di risonanza F1= "_s + mostra(calcoli.FrequenzaF1()) + u" Hz"_s + crlf;
    t += crlf;
    t += u"Caratteristiche del terreno (bi-strato):"_s + crlf;
    t += punto + u"I  strato (da 0 m a "_s + prof + u" m da piano fondazione): "_s + litoSup + u" con Vs="_s + vs + u"m/s"_s + crlf;
    t += punto + u"II strato (da "_s + prof2 + u" m da piano fondazione in poi): "_s + litoBedrock + u" con Vs="_s + vs1 + u"m/s"_s + crlf;
    // Vs30 before the category: the procedures run in the order their values appear.
    const QString vs30 = mostra(calcoli.Vs30());
    t += punto + u"Velocità equivalente onde di taglio a 30 m da piano fondale (punto 3.2.2 NTC08) Vs,30="_s + vs30 + u" m/s"_s + u" a cui è associabile la categoria di sottosuolo "_s + calcoli.CategoriaSottosuolo() + crlf;

    switch (variante) {
    case Variante::Normale: {
        t += punto + u"Ampiezza teorica del picco di risonanza="_s + mostra(calcoli.AmpiezzaPicco()) + u" dB"_s + crlf;
        t += punto + u"Frequenza di risonanza del terreno Ft="_s + mostra(calcoli.FrequenzaFt()) + u" Hz"_s + crlf;
        t += crlf;
        t += u"3.VERIFICA DOPPIA RISONANZA FABBRICATO/TERRENO"_s + crlf;
        const QString f1 = mostra(calcoli.FrequenzaF1());
        const QString ft = mostra(calcoli.FrequenzaFt());
        const QString d = numeri::mostraIntero(calcoli.DifferenzaPercentuale());
        const QString frase = calcoli.EsitoVerifica();
        t += u"In conclusione, essendo la frequenza di risonanza del fabbricato T1= "_s + f1 + u" Hz e quella del terreno Ft="_s + ft + u" Hz, si avrà una differenza percentuale pari a "_s + d + u" % "_s + frase + crlf;
        break;
    }
    case Variante::Inversione:
        t += punto + u"Ampiezza teorica del picco di risonanza="_s + mostra(calcoli.AmpiezzaPicco()) + u" dB - valore negativo, inversione di velocità con la profondità."_s + crlf;
        t += punto + u"Frequenza di risonanza del terreno non calcolabile in quanto risulta una inversione di velocità con rapporto spettrale H/V<1."_s + crlf;
        t += crlf;
        t += u"3.VERIFICA DOPPIA RISONANZA FABBRICATO/TERRENO"_s + crlf;
        t += u"In conclusione, la frequenza di risonanza del fabbricato è T1= "_s + mostra(calcoli.FrequenzaF1()) + u" Hz mentre quella del terreno non è determinabile, in quanto il terreno risulta più rigido in superficie rispetto a quello più profondo."_s + crlf;
        break;
    case Variante::Omogeneo:
        t += punto + u"Ampiezza teorica del picco di risonanza="_s + mostra(calcoli.AmpiezzaPicco()) + u" dB - assenza di picco."_s + crlf;
        t += punto + u"Frequenza di risonanza del terreno non calcolabile in quanto esso risulta omogeneo con rapporto spettrale nell'intorno H/V=1."_s + crlf;
        t += crlf;
        t += u"3.VERIFICA DOPPIA RISONANZA FABBRICATO/TERRENO"_s + crlf;
        t += u"In conclusione, la frequenza di risonanza del fabbricato è T1= "_s + mostra(calcoli.FrequenzaF1()) + u" Hz mentre quella del terreno non è determinabile, in quanto il terreno risulta omogeneo."_s + crlf;
        break;
    }
    return t;
}

} // namespace

std::optional<QString> Ricalcola(const Ingressi &ingressi, BoxRapporto &box, PannelliStato &pannelli,
                                 const QDateTime &adesso)
{
    const Calcoli calcoli(ingressi, &box, &pannelli);
    calcoli.PulisciRapporto();
    try {
        const Variante variante = sceltaVariante(calcoli);
        const QString rapporto = componi(ingressi, calcoli, variante);
        box.setText(rapporto);

        pannelli.scriviTesto(1, u"F1="_s + numeri::mostra(calcoli.FrequenzaF1()) + u" Hz"_s);
        if (variante == Variante::Normale) {
            pannelli.scriviTesto(2, u"Ft="_s + numeri::mostra(calcoli.FrequenzaFt()) + u" Hz"_s);
            pannelli.scriviTesto(3, u"diff.="_s + numeri::mostraIntero(calcoli.DifferenzaPercentuale()) + u" %"_s);
        } else {
            pannelli.scriviTesto(2, u"Ft=n.d."_s);
            pannelli.scriviTesto(3, u"diff.=n.d."_s);
        }
        pannelli.scriviTesto(5, u"elaborato il "_s + numeri::dataOra(adesso));
        if (variante != Variante::Normale) {
            pannelli.scriviTesto(4, u"doppia risonanza: n.d."_s);
            pannelli.scriviImmagine(4, Disco::Grigio);
        }
        calcoli.SottolineaTitoli();
        return std::nullopt;
    } catch (const ErroreCalcolo &errore) {
        pannelli.scriviTesto(5, errore.messaggio());
        return errore.messaggio();
    }
}
