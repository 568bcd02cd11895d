#include "calcoli.h"

#include "errorecalcolo.h"
#include "numeri.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace categoria {
const QString S2Inversione = u"[S2] : Depositi di terreni appartenenti ad una categoria non classificabile nei tipi precedenti, nel caso specifico a causa di inversioni di velocità in relazione alla profondita, ossia le caratteristiche del terreno peggiorano andando rispettivamente dal piano fondazione verso il basso."_s;
const QString S1 = u"[S1] : Depositi di terreni caratterizzati da valori di Vs,30 inferiori a 100 m/s (ovvero 10<cu,30<20 kPa), che includono uno strato di almeno 8 m di terreni a grana fina di bassa consistenza, oppure che includono almeno 3 m di torba o argille altamente organiche."_s;
const QString E = u"[E] : Terreni dei sottosuoli di tipo C o D per spessore non superiore a 20 m, posti sul substrato di riferimento (con Vs > 800 m/s)."_s;
const QString D = u"[D] : Depositi di terreni a grana grossa scarsamente addensati o di terreni a grana fina scarsamente consistenti, con spessori superiori a 30 m, caratterizzati da un graduale miglioramento delle proprietà meccaniche con la profondità e da valori di Vs,30 inferiori a 180 m/s (ovvero NSPT,30 < 15 nei terreni a grana grossa e cu,30 < 70 kPa nei terreni a grana fina)."_s;
const QString C = u"[C] : Depositi di terreni a grana grossa mediamente addensati o terreni a grana fina mediamente consistenti con spessori superiori a 30 m, caratterizzati da un graduale miglioramento delle proprietà meccaniche con la profondità e da valori di Vs,30 compresi tra 180 m/s e 360 m/s (ovvero 15 < NSPT,30 < 50 nei terreni a grana grossa e 70 < cu,30 < 250 kPa nei terreni a grana fina)."_s;
const QString B = u"[B] : Rocce tenere e depositi di terreni a grana grossa molto addensati o terreni a grana fina molto consistenti con spessori superiori a 30 m, caratterizzati da un graduale miglioramento delle proprietà meccaniche con la profondità e da valori di Vs,30 compresi tra 360 m/s e 800 m/s (ovvero NSPT,30 > 50 nei terreni a grana grossa e cu,30 > 250 kPa nei terreni a grana fina)."_s;
const QString S2Alterazione = u"[S2] : Depositi di terreni appartenenti ad una categoria non classificabile nei tipi precedenti, nel caso specifico a causa di uno strato di alterazione superficiale con spessore > 3m dell'ammasso roccioso."_s;
const QString A = u"[A] : Ammassi rocciosi affioranti o terreni molto rigidi caratterizzati da valori di Vs,30 superiori a 800 m/s, eventualmente comprendenti in superficie uno strato di alterazione, con spessore massimo pari a 3 m."_s;
} // namespace categoria

namespace esito {
const QString FraseSi = u"<=50%, da cui se ne deduce vulnerabilità ad effetti di amplificazione sismica locale per doppia risonanza."_s;
const QString FraseNo = u"> 50%, da cui si deduce che si possono ragionevolmente escludere effetti di amplificazione sismica locale per doppia risonanza."_s;
} // namespace esito

namespace {

float numero(const QString &testo, const QString &seNonValido)
{
    const auto valore = numeri::leggi(testo);
    if (!valore)
        throw ErroreCalcolo(seNonValido);
    return *valore;
}

float singola(double valore, const QString &grandezza)
{
    const auto risultato = numeri::aSingola(valore);
    if (!risultato)
        throw ErroreCalcolo(grandezza + u" fuori scala"_s);
    return *risultato;
}

const QString titoloFabbricato = u"Caratteristiche del fabbricato"_s;
const QString titoloTerreno = u"Caratteristiche del terreno"_s;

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
    return numero(m_ingressi.testoVs1(), u"Vs del II strato non valida"_s);
}

float Calcoli::PeriodoT1() const
{
    const double c1 = m_ingressi.C1();
    const double altezza = m_ingressi.AltezzaH();
    if (altezza < 0)
        throw ErroreCalcolo(u"Altezza negativa: periodo T1 non calcolabile"_s);
    return singola(c1 * std::pow(altezza, 0.75), u"Periodo T1"_s);
}

float Calcoli::FrequenzaF1() const
{
    const float t1 = PeriodoT1();
    if (t1 == 0.0f)
        throw ErroreCalcolo(u"Periodo T1 nullo (altezza o C1 pari a 0): F1 non calcolabile"_s);
    return singola(1.0 / static_cast<double>(t1), u"Frequenza F1"_s);
}

float Calcoli::AmpiezzaPicco() const
{
    const double vs1 = Vs1();
    const double vs2 = Vs2();
    if (vs1 == 0.0)
        throw ErroreCalcolo(u"Vs del I strato pari a 0: ampiezza non calcolabile"_s);
    const double rapporto = vs2 / vs1;
    if (!(rapporto > 0.0))
        throw ErroreCalcolo(u"Rapporto tra le Vs non positivo: ampiezza non calcolabile"_s);
    return singola(10.0 * std::log(rapporto) / std::log(10.0), u"Ampiezza del picco"_s);
}

float Calcoli::Vs30() const
{
    const double spessore = h();
    const double vs1 = Vs1();
    if (spessore >= 30.0)
        return static_cast<float>(vs1);
    const double vs2 = Vs2();
    if (vs1 == 0.0 || vs2 == 0.0)
        throw ErroreCalcolo(u"Vs pari a 0: Vs,30 non calcolabile"_s);
    const double tempi = spessore / vs1 + (30.0 - spessore) / vs2;
    if (tempi == 0.0)
        throw ErroreCalcolo(u"Vs,30 non calcolabile"_s);
    return singola(30.0 / tempi, u"Vs,30"_s);
}

float Calcoli::FrequenzaFt() const
{
    const double vs1 = Vs1();
    const double spessore = h();
    if (spessore == 0.0)
        throw ErroreCalcolo(u"Profondità pari a 0: Ft non calcolabile"_s);
    return singola(vs1 / (4.0 * spessore), u"Frequenza Ft"_s);
}

std::int16_t Calcoli::DifferenzaPercentuale() const
{
    const double ft = FrequenzaFt();
    const double f1 = FrequenzaF1();
    // Relative to the smaller of the two frequencies, so never negative.
    const double minore = ft >= f1 ? f1 : ft;
    if (minore == 0.0)
        throw ErroreCalcolo(u"Frequenza nulla: differenza percentuale non calcolabile"_s);
    const double d = ft >= f1 ? (ft - f1) / f1 * 100.0 : (f1 - ft) / ft * 100.0;
    // Round half to even, as the 16-bit conversion of the original rules does.
    const double arrotondato = std::nearbyint(d);
    if (!std::isfinite(arrotondato) || arrotondato < -32768.0 || arrotondato > 32767.0)
        throw ErroreCalcolo(u"Differenza percentuale fuori scala"_s);
    return static_cast<std::int16_t>(arrotondato);
}

QString Calcoli::EsitoVerifica() const
{
    const int d = DifferenzaPercentuale();
    const bool vulnerabile = d <= 50;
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
    m_box->setText(QString());
    m_box->setSelStart(0);
}

void Calcoli::SottolineaTitoli() const
{
    if (!m_box)
        return;
    for (const QString &titolo : {titoloFabbricato, titoloTerreno}) {
        const qsizetype posizione = m_box->text().indexOf(titolo, 0, Qt::CaseInsensitive);
        if (posizione < 0)
            continue;
        m_box->setSelStart(static_cast<int>(posizione));
        m_box->setSelLength(static_cast<int>(titolo.size()));
        m_box->setSelUnderline(true);
    }
    m_box->setSelStart(0);
}

QString Calcoli::NotaTipologia() const
{
    return m_ingressi.testoStruttura() == u"altra tipologia"_s ? u" (muratura, mista, ecc.)"_s : QString();
}

QString Calcoli::CategoriaSottosuolo() const
{
    if (Vs1() > Vs2())
        return categoria::S2Inversione;
    if (Vs30() < 100.0f)
        return categoria::S1;
    if (Vs30() <= 360.0f && Vs2() > 800.0f && h() <= 20.0f)
        return categoria::E;
    if (Vs30() < 180.0f)
        return categoria::D;
    if (Vs30() <= 360.0f)
        return categoria::C;
    if (Vs30() <= 800.0f)
        return categoria::B;
    if (Vs1() < 800.0f && h() > 3.0f)
        return categoria::S2Alterazione;
    return categoria::A;
}
