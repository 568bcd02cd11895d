// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmopzioni.h"

#include "eventi.h"
#include "filtronumerico.h"
#include "finestre.h"
#include "catalogo.h"
#include "numeri.h"
#include "twips.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// A value C1 can take: a number above 0 (0 would make the period 0 and the frequency undefined).
std::optional<float> valoreC1(const QString &testo)
{
    const auto valore = numeri::leggi(testo);
    if (!valore || !(*valore > 0.0f))
        return std::nullopt;
    return valore;
}

QString avvisoNonValido()
{
    return u"Inserire un numero maggiore di 0."_s;
}

} // namespace

FrmOpzioni::FrmOpzioni(Ambiente &ambiente, ApplicaTipologia applicaAllaFinestra, QWidget *parent)
    : QDialog(parent), m_ambiente(ambiente), m_applica(std::move(applicaAllaFinestra))
{
    setObjectName(u"frmOpzioni"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(u"Imposta coefficiente C1"_s);
    setModal(false);

    auto *etichetta = new QLabel(u"Personalizza coefficiente  C1"_s, this);
    etichetta->setObjectName(u"lblC1"_s);

    cmbC1 = new QComboBox(this);
    cmbC1->setObjectName(u"cmbC1"_s);
    cmbC1->setEditable(true);
    cmbC1->setCompleter(nullptr);
    cmbC1->setInsertPolicy(QComboBox::NoInsert);
    // A pick from the list sets nothing by itself; nor does the edit field's Enter or focus loss.
    QObject::disconnect(cmbC1->lineEdit(), &QLineEdit::editingFinished, cmbC1, nullptr);
    QObject::disconnect(cmbC1->lineEdit(), &QLineEdit::returnPressed, cmbC1, nullptr);
    limitaCampoNumerico(cmbC1->lineEdit());
    cmbC1->setFixedSize(twips::size(975, 315));

    lblAvviso = new QLabel(this);
    lblAvviso->setObjectName(u"lblAvviso"_s);
    lblAvviso->setStyleSheet(u"color: #b00000;"_s);
    // Room for the notice from the start: the dialog does not grow when it appears.
    lblAvviso->setMinimumSize(lblAvviso->fontMetrics().horizontalAdvance(avvisoNonValido()), twips::px(315));

    cmdApplica = new QPushButton(u"Applica"_s, this);
    cmdApplica->setObjectName(u"cmdApplica"_s);
    cmdApplica->setAutoDefault(false);
    cmdApplica->setFixedSize(twips::size(855, 495));
    connect(cmdApplica, &QPushButton::clicked, this, &FrmOpzioni::cmdApplica_Click);

    // Laid out rather than placed: the label stays whole beside the box whatever the font and
    // the scale. The dialog keeps at least its first size, its size taken as the client area.
    auto *riga = new QHBoxLayout;
    riga->setSpacing(twips::px(120));
    riga->addWidget(etichetta);
    riga->addStretch();
    riga->addWidget(cmbC1);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(twips::px(360), twips::px(360), twips::px(270), twips::px(210));
    colonna->setSpacing(twips::px(45));
    colonna->addLayout(riga);
    colonna->addWidget(lblAvviso);
    colonna->addWidget(cmdApplica, 0, Qt::AlignHCenter);
    setFixedSize(sizeHint().expandedTo(twips::size(3765, 1785)));

    txtTest = new QLineEdit(u"txtTest"_s, this);
    txtTest->setObjectName(u"txtTest"_s);
    txtTest->hide();

    eventi::suTasto(cmbC1, [this](int &k) { cmbC1_KeyPress(k); });
    setTabOrder(cmbC1, cmdApplica);

    Form_Load();
    cmbC1->setFocus(Qt::OtherFocusReason);
    centraSulloSchermo(this);
}

void FrmOpzioni::Form_Load()
{
    txtTest->setText(numeri::mostra(1.25));
    const bool punto = txtTest->text() == u"1.25";
    const QString separatore = punto ? u"."_s : u","_s;
    for (int centesimi = 1; centesimi <= 10; ++centesimi)
        cmbC1->addItem(u"0"_s + separatore + u"%1"_s.arg(centesimi, 2, 10, QLatin1Char('0')));
    // After the list: adding the first entry would make it the text.
    cmbC1->setEditText(numeri::mostra(m_ambiente.stato.C1));
}

void FrmOpzioni::cmbC1_KeyPress(int &KeyAscii)
{
    filtroNumerico(cmbC1->currentText(), KeyAscii);
    lblAvviso->clear();
    // C1 follows the typing one key behind: the text before this key takes effect.
    if (const auto valore = valoreC1(cmbC1->currentText()))
        m_ambiente.stato.C1 = *valore;
}

void FrmOpzioni::cmdApplica_Click()
{
    const auto valore = valoreC1(cmbC1->currentText());
    if (!valore) {
        lblAvviso->setText(avvisoNonValido());
        cmbC1->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_ambiente.stato.C1 = *valore;
    const QString testo = tipologie::prefissoMateriale + numeri::mostra(m_ambiente.stato.C1);
    ApplicaTipologia applica = m_applica;
    close();
    if (applica)
        applica(testo);
}
