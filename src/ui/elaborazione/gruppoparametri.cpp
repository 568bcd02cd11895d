// SPDX-License-Identifier: GPL-3.0-or-later
#include "gruppoparametri.h"

#include "numeri.h"
#include "preferenze.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Creates a number field as a direct child of `genitore`, which is how the loop at the end of the
// constructor finds and connects it; the object name lets each field be found by name.
QLineEdit *campo(QWidget *genitore, const QString &nome)
{
    auto *c = new QLineEdit(genitore);
    c->setObjectName(nome);
    // Caps the width at ten average characters, so the grid stays narrow.
    c->setMaximumWidth(c->fontMetrics().averageCharWidth() * 10);
    return c;
}

} // namespace

// A double as typed, in the user's locale or with a point: the command line reads the same
// text to the same double, so that the window and --hv give the same curve (single precision
// would move fMin or α, and a flat peak's f0 with them).
std::optional<double> leggiDoppio(const QString &testo)
{
    // Trims first, so that spaces around a number do not make both readings fail.
    const QString t = testo.trimmed();
    bool ok = false;
    // Reads in the user's locale first, so that with a decimal comma "0,5" gives 0.5; only if that
    // fails is the text read again with a point, in the C locale.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // A text that parses to infinity or NaN counts as no number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Builds the fields, lays them out as label/field pairs in a four-column grid, connects every
// change to cambiato, and only then shows the remembered choices.
GruppoParametriHV::GruppoParametriHV(QWidget *parent) : QGroupBox(u"Parametri"_s, parent)
{
    setObjectName(u"fraParametri"_s);
    m_txtFinestra = campo(this, u"txtFinestra"_s);
    m_txtSovrapposizione = campo(this, u"txtSovrapposizione"_s);
    m_txtTukey = campo(this, u"txtTukey"_s);
    m_txtBanda = campo(this, u"txtBanda"_s);
    m_txtFMin = campo(this, u"txtFMin"_s);
    m_txtFMax = campo(this, u"txtFMax"_s);
    m_txtPunti = campo(this, u"txtPunti"_s);
    m_txtPiccoMin = campo(this, u"txtPiccoMin"_s);
    m_txtPiccoMax = campo(this, u"txtPiccoMax"_s);
    m_cmbOrizzontale = new QComboBox(this);
    m_cmbOrizzontale->setObjectName(u"cmbOrizzontale"_s);
    m_cmbOrizzontale->addItems({u"media quadratica"_s, u"media geometrica"_s, u"azimut"_s});
    m_txtAzimut = campo(this, u"txtAzimut"_s);
    m_chkAntitrigger = new QCheckBox(u"Anti-trigger STA/LTA"_s, this);
    m_chkAntitrigger->setObjectName(u"chkAntitrigger"_s);
    m_txtSta = campo(this, u"txtSta"_s);
    m_txtLta = campo(this, u"txtLta"_s);
    m_txtStaLtaMin = campo(this, u"txtStaLtaMin"_s);
    m_txtStaLtaMax = campo(this, u"txtStaLtaMax"_s);
    m_chkRifiuto = new QCheckBox(u"Rifiuto in frequenza"_s, this);
    m_chkRifiuto->setObjectName(u"chkRifiuto"_s);
    m_txtRifiutoN = campo(this, u"txtRifiutoN"_s);

    auto *griglia = new QGridLayout(this);
    int riga = 0;
    // Puts label `a` and field `ca` in columns 0–1 and, when `cb` is given, `b` and `cb` in
    // columns 2–3, then moves to the next row; it returns both labels, the second null when `cb`
    // is null.
    const auto coppia = [&](const QString &a, QWidget *ca, const QString &b, QWidget *cb) {
        auto *la = new QLabel(a, this);
        la->setBuddy(ca);
        griglia->addWidget(la, riga, 0);
        griglia->addWidget(ca, riga, 1);
        QLabel *lb = nullptr;
        if (cb) {
            lb = new QLabel(b, this);
            lb->setBuddy(cb);
            griglia->addWidget(lb, riga, 2);
            griglia->addWidget(cb, riga, 3);
        }
        ++riga;
        return std::pair{la, lb};
    };
    coppia(u"Finestra (s)"_s, m_txtFinestra, u"Sovrapposizione (%)"_s, m_txtSovrapposizione);
    coppia(u"Tukey α"_s, m_txtTukey, u"Konno-Ohmachi b"_s, m_txtBanda);
    coppia(u"Curva da (Hz)"_s, m_txtFMin, u"a (Hz)"_s, m_txtFMax);
    coppia(u"Punti"_s, m_txtPunti, QString(), nullptr);
    coppia(u"Picco da (Hz)"_s, m_txtPiccoMin, u"a (Hz)"_s, m_txtPiccoMax);
    // Keeps the horizontal row's labels so that setOrizzontaleVisibile can hide them together with
    // their fields.
    std::tie(m_lblOrizzontale, m_lblAzimut) = coppia(u"Orizzontale"_s, m_cmbOrizzontale, u"Azimut (°)"_s, m_txtAzimut);
    // The anti-trigger check box takes a whole row across all four columns.
    griglia->addWidget(m_chkAntitrigger, riga++, 0, 1, 4);
    coppia(u"STA (s)"_s, m_txtSta, u"LTA (s)"_s, m_txtLta);
    coppia(u"STA/LTA min"_s, m_txtStaLtaMin, u"max"_s, m_txtStaLtaMax);
    // The rejection check box spans two columns and shares its row with the n field.
    griglia->addWidget(m_chkRifiuto, riga, 0, 1, 2);
    auto *lblN = new QLabel(u"n (σ)"_s, this);
    lblN->setBuddy(m_txtRifiutoN);
    griglia->addWidget(lblN, riga, 2);
    griglia->addWidget(m_txtRifiutoN, riga, 3);
    // Column 4 takes all the spare width, so the four real columns stay packed to the left.
    griglia->setColumnStretch(4, 1);

    // editingFinished fires on Return or when focus leaves, not on every keystroke, so a
    // half-typed number is never read.
    for (QLineEdit *c : findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        connect(c, &QLineEdit::editingFinished, this, &GruppoParametriHV::cambiato);
    for (QCheckBox *c : {m_chkAntitrigger, m_chkRifiuto})
        connect(c, &QCheckBox::toggled, this, &GruppoParametriHV::cambiato);
    connect(m_cmbOrizzontale, &QComboBox::currentIndexChanged, this, &GruppoParametriHV::cambiato);
    // Fills the fields from the stored choices; mostra's flag keeps this fill from being stored
    // again.
    mostra(ricordati());
}

ParametriHV GruppoParametriHV::ricordati()
{
    // When the stored keys do not read as a set, as on the first run, the defaults are used.
    return ParametriHV::daChiavi(preferenze::parametriHV()).value_or(ParametriHV());
}

void GruppoParametriHV::ricorda() const
{
    // Only a complete, valid set is stored: one bad field leaves the stored choices as they were.
    if (const auto p = parametri())
        preferenze::impostaParametriHV(p->chiavi());
}

void GruppoParametriHV::cambiato()
{
    // Enabling follows every change; storing is skipped while mostra is filling the fields.
    aggiornaStato();
    if (!m_mostrando)
        ricorda();
}

void GruppoParametriHV::setOrizzontaleVisibile(bool visibile)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_lblOrizzontale, m_cmbOrizzontale, m_lblAzimut, m_txtAzimut})
        w->setVisible(visibile);
}

void GruppoParametriHV::aggiornaStato()
{
    // The combo's item order must match Orizzontale's values; the same cast is made in mostra and
    // parametri.
    m_txtAzimut->setEnabled(m_cmbOrizzontale->currentIndex() == static_cast<int>(Orizzontale::Azimut));
    for (QLineEdit *c : {m_txtSta, m_txtLta, m_txtStaLtaMin, m_txtStaLtaMax})
        c->setEnabled(m_chkAntitrigger->isChecked());
    m_txtRifiutoN->setEnabled(m_chkRifiuto->isChecked());
}

void GruppoParametriHV::mostra(const ParametriHV &p)
{
    // setChecked and setCurrentIndex emit signals that reach cambiato; without this flag it would
    // store a half-filled mix of old and new values, and a project's choices would overwrite the
    // remembered ones.
    m_mostrando = true;
    const auto testo = [](double v) { return numeri::mostra(v); };
    m_txtFinestra->setText(testo(p.lunghezzaFinestra));
    m_txtSovrapposizione->setText(testo(p.sovrapposizione));
    m_txtTukey->setText(testo(p.tukey));
    m_txtBanda->setText(testo(p.banda));
    m_txtFMin->setText(testo(p.fMin));
    m_txtFMax->setText(testo(p.fMax));
    m_txtPunti->setText(QString::number(p.punti));
    m_txtPiccoMin->setText(testo(p.piccoMin));
    m_txtPiccoMax->setText(testo(p.piccoMax));
    m_cmbOrizzontale->setCurrentIndex(static_cast<int>(p.orizzontale));
    m_txtAzimut->setText(testo(p.azimut));
    m_chkAntitrigger->setChecked(p.antitrigger);
    m_txtSta->setText(testo(p.sta));
    m_txtLta->setText(testo(p.lta));
    m_txtStaLtaMin->setText(testo(p.staLtaMin));
    m_txtStaLtaMax->setText(testo(p.staLtaMax));
    m_chkRifiuto->setChecked(p.rifiutoFrequenza);
    m_txtRifiutoN->setText(testo(p.rifiutoN));
    m_mostrando = false;
    // Called explicitly because setChecked with an unchanged value emits nothing.
    aggiornaStato();
}

// Starts from the defaults and reads the fields in a fixed order, stopping at the first bad one,
// whose message is the one reported.
std::optional<ParametriHV> GruppoParametriHV::parametri(QString *errore) const
{
    ParametriHV p;
    // Rejects a non-number or a negative value, and zero unless `zero` allows it: Sovrapposizione
    // "0" is accepted, Finestra "0" gets "serve un numero positivo".
    const auto numero = [&](QLineEdit *c, const QString &nome, double &campo, bool zero) {
        const auto v = leggiDoppio(c->text());
        if (!v || *v < 0.0 || (!zero && *v == 0.0)) {
            if (errore)
                *errore = u"«%1»: serve un numero %2."_s.arg(nome, zero ? u"non negativo"_s : u"positivo"_s);
            return false;
        }
        campo = *v;
        return true;
    };
    if (!numero(m_txtFinestra, u"Finestra"_s, p.lunghezzaFinestra, false)
        || !numero(m_txtSovrapposizione, u"Sovrapposizione"_s, p.sovrapposizione, true)
        || !numero(m_txtTukey, u"Tukey α"_s, p.tukey, true) || !numero(m_txtBanda, u"Konno-Ohmachi b"_s, p.banda, false)
        || !numero(m_txtFMin, u"Curva da"_s, p.fMin, false) || !numero(m_txtFMax, u"Curva a"_s, p.fMax, false)
        || !numero(m_txtPiccoMin, u"Picco da"_s, p.piccoMin, false) || !numero(m_txtPiccoMax, u"Picco a"_s, p.piccoMax, false))
        return std::nullopt;
    bool ok = false;
    // Read with toInt, so "1,5" fails; fewer than 2 points is rejected.
    p.punti = m_txtPunti->text().trimmed().toInt(&ok);
    if (!ok || p.punti < 2) {
        if (errore)
            *errore = u"«Punti»: serve un numero intero di almeno 2."_s;
        return std::nullopt;
    }
    p.orizzontale = static_cast<Orizzontale>(m_cmbOrizzontale->currentIndex());
    // The azimuth is read only when Azimut is chosen, and any finite number passes, negative too;
    // otherwise the field is ignored and the default stays.
    if (p.orizzontale == Orizzontale::Azimut) {
        const auto v = leggiDoppio(m_txtAzimut->text());
        if (!v) {
            if (errore)
                *errore = u"«Azimut»: serve un numero di gradi."_s;
            return std::nullopt;
        }
        p.azimut = *v;
    }
    p.antitrigger = m_chkAntitrigger->isChecked();
    // STA/LTA fields are checked only with anti-trigger on; when it is off, their text is ignored
    // and the defaults stay. The minimum ratio may be zero.
    if (p.antitrigger
        && (!numero(m_txtSta, u"STA"_s, p.sta, false) || !numero(m_txtLta, u"LTA"_s, p.lta, false)
            || !numero(m_txtStaLtaMin, u"STA/LTA min"_s, p.staLtaMin, true)
            || !numero(m_txtStaLtaMax, u"STA/LTA max"_s, p.staLtaMax, false)))
        return std::nullopt;
    p.rifiutoFrequenza = m_chkRifiuto->isChecked();
    // Likewise n is read only when frequency rejection is on.
    if (p.rifiutoFrequenza && !numero(m_txtRifiutoN, u"n"_s, p.rifiutoN, false))
        return std::nullopt;
    return p;
}
