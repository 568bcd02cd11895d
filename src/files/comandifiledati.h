// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filedati.h"

#include <QString>
#include <QStringList>

class Dialoghi;
class QWidget;

// What the open and save commands need of the main window, whose controls hold the inputs.
class DestinazioneDati
{
public:
    virtual ~DestinazioneDati() = default;

    // The seven input texts in file order.
    virtual QStringList testiIngressi() const = 0;
    // The locale probe: a text written into the hidden box and read back.
    virtual QString provaTesto(const QString &testo) = 0;
    // Writes the five combo texts without running any of their handlers.
    virtual void scriviTestiCombo(const QString &altezza, const QString &struttura, const QString &prof,
                                  const QString &litoSup, const QString &litoBedrock) = 0;
    virtual bool catturaAltezza() = 0; // AltezzaH from the height box's text
    virtual void impostaC1(float c1) = 0;
    virtual void ricalcola() = 0;
    virtual void applicaLitoSup() = 0;     // cmbLitoSup_Click
    virtual void applicaLitoBedrock() = 0; // cmbLitoBedrock_Click
    // Ordinary writes: each change recomputes through the field's change handling.
    virtual void scriviVelocita(const QString &vs, const QString &vs1) = 0;
    virtual void focusRapporto() = 0;
    // The "chiave=valore" lines after the seventh: what later features store (rule set,
    // measurements, project). Applied before the recompute; a file without a key resets it.
    virtual QList<filedati::Voce> vociAggiuntive() const { return {}; }
    virtual void applicaVoci(const QList<filedati::Voce> &voci) { Q_UNUSED(voci) }
    virtual QWidget *finestra() = 0;
};

// The open and save commands of the data file, with the state of the main window's shared file
// dialog (the name it last held).
class ComandiFileDati
{
public:
    ComandiFileDati(Dialoghi &dialoghi, DestinazioneDati &destinazione);

    void cmdSalvaDati_Click();
    void cmdApri_Click();
    // A data file named outside the dialog (on the command line): read, checked and applied,
    // or refused with the same message, as Apri does with the file it is given.
    void apri(const QString &percorso);

    static const QString filtro;
    static const QString categoria;
    static const QString nomeProposto;

private:
    bool localeScrivePunto();
    void apriFile(const QString &percorso, bool punto);
    void errore(const QString &testo);

    Dialoghi &m_dialoghi;
    DestinazioneDati &m_destinazione;
    QString m_ultimoNome; // what the shared dialog last held; empty in a new run
};
