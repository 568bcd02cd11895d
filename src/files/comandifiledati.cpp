// SPDX-License-Identifier: GPL-3.0-or-later
#include "comandifiledati.h"

#include "dialoghi.h"
#include "filedati.h"
#include "numeri.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

const QString ComandiFileDati::filtro = u"verifica doppia risonanza file tqs (*.tqs)"_s;
const QString ComandiFileDati::categoria = u"dati"_s;
const QString ComandiFileDati::nomeProposto = u"simulazione.tqs"_s;

ComandiFileDati::ComandiFileDati(Dialoghi &dialoghi, DestinazioneDati &destinazione)
    : m_dialoghi(dialoghi), m_destinazione(destinazione)
{
}

bool ComandiFileDati::localeScrivePunto()
{
    return m_destinazione.provaTesto(numeri::mostra(1.23)) == u"1.23";
}

void ComandiFileDati::errore(const QString &testo)
{
    m_dialoghi.messaggio(m_destinazione.finestra(),
                         Messaggio{testo, QString(), QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
}

void ComandiFileDati::cmdSalvaDati_Click()
{
    RichiestaFile richiesta;
    richiesta.titolo = u"Salva dati"_s;
    richiesta.cartella = m_dialoghi.cartellaRecente(categoria);
    richiesta.nomeProposto = nomeProposto;
    richiesta.filtri = {filtro};
    richiesta.chiediSovrascrittura = true;
    richiesta.categoria = categoria;
    const RispostaFile risposta = m_dialoghi.salvaFile(m_destinazione.finestra(), richiesta);
    if (risposta.percorso.isEmpty())
        return;
    m_ultimoNome = QFileInfo(risposta.percorso).fileName();

    if (const auto problema = filedati::salva(risposta.percorso, m_destinazione.testiIngressi(), m_destinazione.vociAggiuntive()))
        errore(*problema);
}

void ComandiFileDati::cmdApri_Click()
{
    const bool punto = localeScrivePunto();

    RichiestaFile richiesta;
    richiesta.titolo = u"Apri dati"_s;
    richiesta.cartella = m_dialoghi.cartellaRecente(categoria);
    richiesta.nomeProposto = m_ultimoNome;
    richiesta.filtri = {filtro};
    richiesta.categoria = categoria;
    const RispostaFile risposta = m_dialoghi.apriFile(m_destinazione.finestra(), richiesta);
    if (risposta.percorso.isEmpty())
        return;
    apriFile(risposta.percorso, punto);
}

void ComandiFileDati::apri(const QString &percorso)
{
    const bool punto = localeScrivePunto();
    // The next dialogs start in its folder, as after a file chosen in the dialog.
    m_dialoghi.ricordaFile(percorso, categoria);
    apriFile(percorso, punto);
}

void ComandiFileDati::apriFile(const QString &percorso, bool punto)
{
    m_ultimoNome = QFileInfo(percorso).fileName();

    // The whole file is read and checked before any control changes.
    const filedati::Lettura lettura = filedati::leggi(percorso, punto);
    if (lettura.righe.isEmpty()) {
        errore(lettura.errore);
        return;
    }
    const QStringList &r = lettura.righe;
    m_destinazione.scriviTestiCombo(r.at(0), r.at(1), r.at(2), r.at(3), r.at(4));
    m_destinazione.catturaAltezza();
    // The file holds no C1: the stored frame type brings its own back, so that the report
    // matches what was saved.
    if (const auto c1 = filedati::c1DaStruttura(r.at(1)))
        m_destinazione.impostaC1(*c1);
    m_destinazione.applicaVoci(lettura.voci);
    m_destinazione.ricalcola();
    m_destinazione.applicaLitoSup();
    m_destinazione.applicaLitoBedrock();
    m_destinazione.scriviVelocita(r.at(5), r.at(6));
    m_destinazione.focusRapporto();
}
