// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "parametrihv.h"

#include <QGroupBox>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// A double as typed, in the user's locale or with a point; nothing when it is not a finite number.
std::optional<double> leggiDoppio(const QString &testo);

// fraParametri, "Parametri": every choice of the H/V processing, the same in "Elaborazione H/V"
// and "Frequenze del fabbricato". What the user types is remembered between runs (QSettings,
// the keys hv.* of ParametriHV::chiavi) as soon as it reads as a whole set of choices.
class GruppoParametriHV : public QGroupBox
{
    Q_OBJECT

public:
    explicit GruppoParametriHV(QWidget *parent = nullptr);

    // The choices as the fields show them; the reason when one is not a valid number.
    std::optional<ParametriHV> parametri(QString *errore = nullptr) const;
    // Shows `p` without remembering it (a project's own choices stay the project's).
    void mostra(const ParametriHV &p);
    // The choices last remembered; the defaults on the first run.
    static ParametriHV ricordati();
    // Remembers what the fields show, when it reads; what "Calcola" does before it starts.
    void ricorda() const;

    // The building's window turns the horizontals to its own axes: the choice of the horizontal
    // is not its to make.
    void setOrizzontaleVisibile(bool visibile);

private:
    void aggiornaStato();
    void cambiato();

    bool m_mostrando = false;
    QLineEdit *m_txtFinestra = nullptr;
    QLineEdit *m_txtSovrapposizione = nullptr;
    QLineEdit *m_txtTukey = nullptr;
    QLineEdit *m_txtBanda = nullptr;
    QLineEdit *m_txtFMin = nullptr;
    QLineEdit *m_txtFMax = nullptr;
    QLineEdit *m_txtPunti = nullptr;
    QLineEdit *m_txtPiccoMin = nullptr;
    QLineEdit *m_txtPiccoMax = nullptr;
    QLabel *m_lblOrizzontale = nullptr;
    QComboBox *m_cmbOrizzontale = nullptr;
    QLabel *m_lblAzimut = nullptr;
    QLineEdit *m_txtAzimut = nullptr;
    QCheckBox *m_chkAntitrigger = nullptr;
    QLineEdit *m_txtSta = nullptr;
    QLineEdit *m_txtLta = nullptr;
    QLineEdit *m_txtStaLtaMin = nullptr;
    QLineEdit *m_txtStaLtaMax = nullptr;
    QCheckBox *m_chkRifiuto = nullptr;
    QLineEdit *m_txtRifiutoN = nullptr;
};
