// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profilo.h"

#include <QWidget>

#include <optional>

struct Ambiente;
class GraficoProfilo;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// frmProfiloVs, "Profilo Vs": the ground as N layers over a half-space, typed or imported, with
// Vs,30, Vs,eq, the category, the travel-time frequency and the transfer function, redrawn as the
// cells change. A cell that is not valid is marked and named, and no result is shown until it is
// put right. "Usa il profilo" tells whether the check takes its ground from here. A top-level
// window that deletes itself on close.
class FrmProfiloVs : public QWidget
{
    Q_OBJECT

public:
    // The table's columns.
    enum Colonne { ColSpessore, ColVs, ColGamma, ColSmorzamento, ColLitologia, NumeroColonne };

    explicit FrmProfiloVs(Ambiente &ambiente, QWidget *parent = nullptr);
    ~FrmProfiloVs() override;

    // Shows a stored profile without announcing it.
    void setProfilo(const profilo::Profilo &p, bool usa);
    // The profile of the table; nothing while a cell is not valid.
    const std::optional<profilo::Profilo> &profilo() const { return m_profilo; }
    bool usaProfilo() const;
    void setNorma(Norma norma);
    // The transfer function of the current profile; empty while a cell is not valid.
    const profilo::FunzioneTrasferimento &funzione() const { return m_funzione; }

signals:
    // The profile or the choice to use it changed.
    void profiloCambiato();

public slots:
    void btnAggiungi_Click();
    void btnRimuovi_Click();
    void btnSu_Click();
    void btnGiu_Click();
    void btnImporta_Click();
    void btnEsporta_Click();

private:
    void riempi(const profilo::Profilo &p);
    void impostaRiga(int riga, const profilo::Strato &s, bool semispazio);
    void scambia(int a, int b);
    void ricalcola(bool annuncia);
    int righeStrati() const;
    void numeraRighe();

    Ambiente &m_ambiente;
    Norma m_norma = Norma::NTC2008;
    std::optional<profilo::Profilo> m_profilo;
    profilo::FunzioneTrasferimento m_funzione;
    bool m_carica = false;

    QTableWidget *m_tblStrati = nullptr;
    QPushButton *m_btnAggiungi = nullptr;
    QPushButton *m_btnRimuovi = nullptr;
    QPushButton *m_btnSu = nullptr;
    QPushButton *m_btnGiu = nullptr;
    QPushButton *m_btnImporta = nullptr;
    QPushButton *m_btnEsporta = nullptr;
    QRadioButton *m_optUsa = nullptr;
    QRadioButton *m_optNonUsare = nullptr;
    QLabel *m_lblErrori = nullptr;
    QLabel *m_lblRisultati = nullptr;
    GraficoProfilo *m_picVs = nullptr;
    GraficoProfilo *m_picFunzione = nullptr;
};
