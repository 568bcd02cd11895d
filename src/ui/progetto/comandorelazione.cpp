// SPDX-License-Identifier: GPL-3.0-or-later
#include "comandorelazione.h"

#include "ambiente.h"
#include "calcoli.h"
#include "dialoghi.h"
#include "errorecalcolo.h"
#include "frmdatiprogetto.h"
#include "preferenze.h"
#include "ricalcola.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace {

// Without a technician of its own, a project is signed by the one last entered.
DatiProgetto conTecnicoRicordato(DatiProgetto progetto)
{
    // A name of only spaces counts as missing. The parameter is a copy, so the caller's project
    // keeps its empty technician.
    if (progetto.tecnico.trimmed().isEmpty())
        progetto.tecnico = preferenze::tecnico();
    return progetto;
}

} // namespace

DatiRelazione datiRelazione(const SorgenteRelazione &sorgente, const QDate &data)
{
    const Ingressi &ingressi = sorgente.ingressi;
    DatiRelazione d;
    // The report carries the remembered technician, but sorgente.progetto itself is left as it
    // was.
    d.progetto = conTecnicoRicordato(sorgente.progetto);
    d.norma = ingressi.norma();
    d.testi = testiRapporto(ingressi);
    d.c1 = ingressi.C1();
    d.misure = ingressi.misure();
    try {
        // A check that stops at the building still carries the ground's classification.
        d.risultato = verifica::calcola(Calcoli(ingressi).Dati(), d.norma);
    } catch (const ErroreCalcolo &errore) {
        // On a failed calculation the result keeps only the norm and the error text; its other
        // fields stay as default-built.
        d.risultato.norma = d.norma;
        d.risultato.errore = errore.messaggio();
    }
    d.grafico = leggiDatiGrafico(ingressi);
    d.sesame = sorgente.sesame;
    // The H/V page needs both a stored view and a loaded curve inside it; an empty curve leaves
    // d.hv unset.
    if (sorgente.curvaHV && sorgente.curvaHV->curva)
        d.hv = sorgente.curvaHV;
    // A curve only for a frequency the check uses, and only while it came from the recordings.
    const std::optional<float> frequenze[2] = {d.misure.f1Longitudinale, d.misure.f1Trasversale};
    // Example: f1Longitudinale set, f1Trasversale empty and origineFabbricato not empty copies
    // only curveFabbricato[0]; an empty origineFabbricato copies neither.
    for (size_t i = 0; i < 2; ++i) {
        if (frequenze[i] && !d.misure.origineFabbricato.isEmpty())
            d.curveFabbricato[i] = sorgente.curveFabbricato[i];
    }
    if (sorgente.rapporto)
        d.rapporto = relazione::copiaRapporto(*sorgente.rapporto);
    d.data = data;
    d.programma = relazione::nomeProgramma();
    return d;
}

bool modificaDatiProgetto(QWidget *genitore, DatiProgetto &progetto)
{
    FrmDatiProgetto dialogo(conTecnicoRicordato(progetto), genitore);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    progetto = dialogo.dati();
    if (!progetto.tecnico.isEmpty())
        preferenze::impostaTecnico(progetto.tecnico);
    return true;
}

bool esportaRelazionePdf(QWidget *genitore, Ambiente &ambiente, const SorgenteRelazione &sorgente)
{
    // progettoOfferto is a reference, so setting it reaches the caller's flag through a const
    // source. The dialog opens only for an empty project, cancelling it ends the export, and later
    // exports never offer it again.
    if (!sorgente.progettoOfferto) {
        sorgente.progettoOfferto = true;
        if (sorgente.progetto.vuoto() && !modificaDatiProgetto(genitore, sorgente.progetto))
            return false;
    }

    Dialoghi &dialoghi = ambiente.dialoghi;
    RichiestaFile richiesta;
    richiesta.titolo = u"Esporta relazione PDF"_s;
    richiesta.cartella = dialoghi.cartellaRecente();
    richiesta.nomeProposto = u"relazione_doppia_risonanza.pdf"_s;
    richiesta.filtri = QStringList{u"Documento PDF (*.pdf)"_s};
    richiesta.chiediSovrascrittura = true;
    richiesta.categoria = u"relazione"_s;
    const RispostaFile risposta = dialoghi.salvaFile(genitore, richiesta);
    // An empty path means the save dialog was cancelled.
    if (risposta.percorso.isEmpty())
        return false;
    // When conEstensione gives nothing, the export ends without writing and returns false.
    const std::optional<QString> percorso = dialoghi.conEstensione(genitore, risposta.percorso, u"pdf"_s);
    if (!percorso)
        return false;

    // The wait cursor covers building the report data as well as writing the PDF. It is restored
    // before any message box appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<QString> errore = relazione::esportaPdf(*percorso, datiRelazione(sorgente, QDate::currentDate()));
    QGuiApplication::restoreOverrideCursor();
    // esportaPdf gives no value on success, or the text of the failure, which is shown in a
    // critical box with only OK.
    if (!errore)
        return true;
    Messaggio messaggio;
    messaggio.testo = *errore;
    messaggio.icona = QMessageBox::Critical;
    messaggio.pulsanti = QMessageBox::Ok;
    dialoghi.messaggio(genitore, messaggio);
    return false;
}
