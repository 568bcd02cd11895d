// SPDX-License-Identifier: GPL-3.0-or-later
#include "testi.h"

#include "configurazione.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace testi {

namespace {

// The welcome text and the quick instructions differ only in line 12.
QString guida(const QString &riga12)
{
    const QStringList righe = {
        u"Per cominciare selezionare i dati:"_s,
        QString(),
        u"Dati fabbricato:"_s,
        u"a) Altezza fabbricato"_s,
        u"b) Struttura a telaio in..."_s,
        QString(),
        u"Dati terreno (a 2 strati)"_s,
        u"c) profondità (m) del piano di separazione (tra i due strati)"_s,
        u"d) Primo strato superficiale"_s,
        u"e) Secondo strato - bedrock-like"_s,
        QString(),
        riga12,
        u"Buon lavoro!"_s,
        QString::fromUtf16(DR_AUTHOR_NAME),
        QString(),
        QString::fromUtf16(DR_AUTHOR_EMAIL),
    };
    return righe.join(u"\r\n"_s);
}

} // namespace

const QString titoloIstruzioni = u"Istruzioni rapide"_s;
const QString titoloNotaStratigrafia = u"Stima picco di risonanza del terreno da stratigrafia esistente."_s;

QString benvenuto()
{
    return guida(u"Ad ogni operazione si autocomporrà in questo box un rapportino, che si aggiornerà ogni volta in relazione ai dati inseriti. Questa breve guida la si può ritrovare nel menu Aiuto."_s);
}

QString istruzioniRapide()
{
    return guida(u"Ad ogni operazione si autocomporrà nella casella di testo un rapportino (modificabile), che si aggiornerà ogni volta in relazione ai dati inseriti."_s);
}

QString notaStratigrafia()
{
    return u"La stratigrafia deve essere ricavata da prove in sito (prove penetrometriche, sondaggi, ecc.) dalla quale si dovrebbe evincere la profondità a cui si riscontra il bedrock-like (livello con velocità delle onde sismiche nettamente maggiore rispetto al terreno soprastante, non necessariamente costituito da roccia)."_s
           u"\r\n\r\n"_s
           u"N.B.= l'indagine con tromografo digitale permette il calcolo diretto del picco di risonanza (ove presente) tra il terreno più soffice e bedrock-like."_s;
}

} // namespace testi
