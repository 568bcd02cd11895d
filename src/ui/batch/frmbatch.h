// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "verificamultipla.h"

#include <QWidget>

#include <atomic>
#include <memory>

struct Ambiente;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QThread;

// frmBatch, "Verifica multipla": checks a CSV table of buildings into a results file (and a
// GeoJSON of the points), off the GUI thread, with its progress and a Cancel button; then shows
// the counts and the first rows of the results. Deletes itself on close.
class FrmBatch : public QWidget
{
    Q_OBJECT

public:
    explicit FrmBatch(Ambiente &ambiente, QWidget *parent = nullptr);
    ~FrmBatch() override;

    bool inCorso() const;

    // Rows of the results the window shows.
    static constexpr int righeAnteprima = 100;

signals:
    // The run ended (completed, failed or cancelled) and the window shows its summary.
    void terminata();

public slots:
    void cmdSfogliaIngresso_Click();
    void cmdSfogliaUscita_Click();
    void cmdSfogliaGeojson_Click();
    void cmdAvvia_Click();
    void cmdAnnulla_Click();

protected:
    void closeEvent(QCloseEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void scegliDoveSalvare(QLineEdit *campo, const QString &titolo, const QStringList &filtri);
    void avanzamento(const batch::Avanzamento &a);
    void fine();
    void abilita();
    void errore(const QString &testo);

    Ambiente &m_ambiente;
    QLineEdit *m_txtIngresso = nullptr;
    QLineEdit *m_txtUscita = nullptr;
    QCheckBox *m_chkGeojson = nullptr;
    QLineEdit *m_txtGeojson = nullptr;
    QLineEdit *m_txtEpsg = nullptr;
    QComboBox *m_cboNorma = nullptr;
    QPushButton *m_cmdAvvia = nullptr;
    QPushButton *m_cmdAnnulla = nullptr;
    QProgressBar *m_prgAvanzamento = nullptr;
    QLabel *m_lblRiepilogo = nullptr;
    QTableView *m_tblAnteprima = nullptr;
    QStandardItemModel *m_modello = nullptr;

    std::unique_ptr<QThread> m_lavoro;
    std::atomic<bool> m_annulla{false};
    batch::Riepilogo m_riepilogo; // written by the worker, read once it has finished
    bool m_centrata = false;
};
