#include "frmopzioni.h"

#include "eventi.h"
#include "filtronumerico.h"
#include "finestre.h"
#include "catalogo.h"
#include "numeri.h"
#include "twips.h"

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

} // namespace

FrmOpzioni::FrmOpzioni(Ambiente &ambiente, ApplicaTipologia applicaAllaFinestra, QWidget *parent)
    : QDialog(parent), m_ambiente(ambiente), m_applica(std::move(applicaAllaFinestra))
{
    setObjectName(u"frmOpzioni"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(u"Imposta coefficiente C1"_s);
    setModal(false);
    // The dialog's size is taken as its client area, so that Applica is whole inside it.
    setFixedSize(twips::size(3765, 1785));

    auto *etichetta = new QLabel(u"Personalizza coefficiente  C1"_s, this);
    etichetta->move(twips::punto(360, 420));
    etichetta->adjustSize();

    cmbC1 = new QComboBox(this);
    cmbC1->setObjectName(u"cmbC1"_s);
    cmbC1->setEditable(true);
    cmbC1->setCompleter(nullptr);
    cmbC1->setInsertPolicy(QComboBox::NoInsert);
    // A pick from the list sets nothing by itself; nor does the edit field's Enter or focus loss.
    QObject::disconnect(cmbC1->lineEdit(), &QLineEdit::editingFinished, cmbC1, nullptr);
    QObject::disconnect(cmbC1->lineEdit(), &QLineEdit::returnPressed, cmbC1, nullptr);
    cmbC1->setGeometry(twips::rect(2520, 360, 975, 315));

    lblAvviso = new QLabel(this);
    lblAvviso->setObjectName(u"lblAvviso"_s);
    lblAvviso->setGeometry(twips::rect(360, 720, 3135, 315));
    lblAvviso->setStyleSheet(u"color: #b00000;"_s);

    cmdApplica = new QPushButton(u"Applica"_s, this);
    cmdApplica->setObjectName(u"cmdApplica"_s);
    cmdApplica->setAutoDefault(false);
    cmdApplica->setGeometry(twips::rect(1455, 1080, 855, 495));
    connect(cmdApplica, &QPushButton::clicked, this, &FrmOpzioni::cmdApplica_Click);

    txtTest = new QLineEdit(u"txtTest"_s, this);
    txtTest->setObjectName(u"txtTest"_s);
    txtTest->setGeometry(twips::rect(360, 840, 375, 285));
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
        lblAvviso->setText(u"Inserire un numero maggiore di 0."_s);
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
