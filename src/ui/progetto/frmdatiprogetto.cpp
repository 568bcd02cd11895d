// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmdatiprogetto.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Each field is owned by the dialog, carries an object name for lookup and an optional
// placeholder. Its minimum width fits about 44 average characters, e.g. 7 px each gives 308 px.
QLineEdit *campo(QWidget *genitore, const QString &nome, const QString &testo, const QString &suggerimento = {})
{
    auto *c = new QLineEdit(testo, genitore);
    c->setObjectName(nome);
    c->setPlaceholderText(suggerimento);
    c->setMinimumWidth(c->fontMetrics().averageCharWidth() * 44);
    return c;
}

} // namespace

FrmDatiProgetto::FrmDatiProgetto(const DatiProgetto &dati, QWidget *parent) : QDialog(parent)
{
    setObjectName(u"frmDatiProgetto"_s);
    setWindowTitle(u"Dati del progetto"_s);
    // CustomizeWindowHint with only the title and close hints keeps the minimise, maximise and
    // help buttons off the frame.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    txtCommittente = campo(this, u"txtCommittente"_s, dati.committente);
    txtLocalita = campo(this, u"txtLocalita"_s, dati.localita, u"via, numero civico o località"_s);
    txtComune = campo(this, u"txtComune"_s, dati.comune, u"comune (provincia)"_s);
    txtCoordinate = campo(this, u"txtCoordinate"_s, dati.coordinate, u"facoltative, ad es. 44,2227 N 12,0407 E"_s);
    txtTecnico = campo(this, u"txtTecnico"_s, dati.tecnico, u"nome e cognome"_s);
    txtQualifica = campo(this, u"txtQualifica"_s, dati.qualificaTecnico, u"ad es. dott. geol."_s);
    txtNote = new QPlainTextEdit(dati.note, this);
    txtNote->setObjectName(u"txtNote"_s);
    // Without this, Tab would insert a tab character in the notes instead of moving to the next
    // control.
    txtNote->setTabChangesFocus(true);
    // Four text lines of height plus 12 px for the frame and margins; the box never grows with its
    // content.
    txtNote->setFixedHeight(txtNote->fontMetrics().lineSpacing() * 4 + 12);

    auto *modulo = new QFormLayout;
    modulo->setObjectName(u"lytCampi"_s);
    // The label's buddy makes the letter after "&" a shortcut, e.g. Alt+C focuses txtCommittente.
    const auto riga = [&](const QString &etichetta, QWidget *controllo, const QString &nome) {
        auto *l = new QLabel(etichetta, this);
        l->setObjectName(nome);
        l->setBuddy(controllo);
        modulo->addRow(l, controllo);
    };
    // The shortcut letters are all different (C, L, m, o, T, Q, N), so each shortcut reaches a
    // single field.
    riga(u"&Committente:"_s, txtCommittente, u"lblCommittente"_s);
    riga(u"&Località/indirizzo:"_s, txtLocalita, u"lblLocalita"_s);
    riga(u"Co&mune:"_s, txtComune, u"lblComune"_s);
    riga(u"C&oordinate:"_s, txtCoordinate, u"lblCoordinate"_s);
    riga(u"&Tecnico:"_s, txtTecnico, u"lblTecnico"_s);
    riga(u"&Qualifica:"_s, txtQualifica, u"lblQualifica"_s);
    riga(u"&Note:"_s, txtNote, u"lblNote"_s);

    auto *pulsanti = new QDialogButtonBox(this);
    pulsanti->setObjectName(u"pulsanti"_s);
    cmdOK = pulsanti->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(u"cmdOK"_s);
    // As the default button, OK is pressed by Enter in any line edit.
    cmdOK->setDefault(true);
    cmdAnnulla = pulsanti->addButton(u"Annulla"_s, QDialogButtonBox::RejectRole);
    cmdAnnulla->setObjectName(u"cmdAnnulla"_s);
    // exec() returns Accepted only through OK; Annulla, Esc and the close button all end in
    // reject.
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *colonna = new QVBoxLayout(this);
    colonna->addLayout(modulo);
    colonna->addWidget(pulsanti);
    // The dialog takes the layout's size hint and cannot be resized.
    colonna->setSizeConstraint(QLayout::SetFixedSize);
}

// The values are read from the controls at each call, trimmed at both ends. A field of only spaces
// comes back empty, and the notes keep their inner line breaks. Whether the dialog was accepted is
// for the caller to check.
DatiProgetto FrmDatiProgetto::dati() const
{
    DatiProgetto d;
    d.committente = txtCommittente->text().trimmed();
    d.localita = txtLocalita->text().trimmed();
    d.comune = txtComune->text().trimmed();
    d.coordinate = txtCoordinate->text().trimmed();
    d.tecnico = txtTecnico->text().trimmed();
    d.qualificaTecnico = txtQualifica->text().trimmed();
    d.note = txtNote->toPlainText().trimmed();
    return d;
}
