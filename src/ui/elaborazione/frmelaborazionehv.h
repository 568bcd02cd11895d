// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "elaborazionehv.h"
#include "registrazione.h"
#include "sesame.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

struct Ambiente;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QTableWidget;
class QThread;
class VistaCurvaHV;
class VistaTracce;

// "Elaborazione H/V": the H/V curve of a raw three-component recording. The files and their
// channels (each mapped to Z, N or E), the processing's choices (remembered between runs), the
// run off the GUI thread with its progress and "Annulla", then the windows over the traces (a
// click takes one out or puts it back), the curve with each kept window's own, the SESAME check,
// and the curve handed to the Misure window or exported. A top-level window that deletes itself
// on close.
class FrmElaborazioneHV : public QWidget
{
    Q_OBJECT

public:
    // `file`, `parametri`: a recording processed before (from the project), to start from.
    explicit FrmElaborazioneHV(Ambiente &ambiente, const QStringList &file = {},
                               const QList<std::pair<QString, QString>> &parametri = {}, QWidget *parent = nullptr);
    ~FrmElaborazioneHV() override;

    // The last processing; nothing before the first or after a failed one.
    const std::optional<RisultatoHV> &risultato() const { return m_risultato; }
    QStringList file() const { return m_file; }
    bool inCorso() const { return m_thread != nullptr; }

    // The choices as the fields show them; the reason when one is not a valid number.
    std::optional<ParametriHV> parametri(QString *errore = nullptr) const;

signals:
    // "Usa questa curva": the curve as an imported file would give it, the recording's files
    // joined by commas, the processing's key=value list.
    void curvaScelta(const CurvaHV &curva, const QString &registrazione, const QList<std::pair<QString, QString>> &parametri);
    void avanzamento(int percento);
    void elaborazioneFinita();

public slots:
    void btnAggiungi_Click();
    void btnSvuota_Click();
    void btnCalcola_Click();
    void btnAnnulla_Click();
    void btnUsa_Click();
    void btnEsporta_Click();
    void cambiaFinestra(int indice);

protected:
    void closeEvent(QCloseEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    struct Esito
    {
        std::shared_ptr<const Registrazione> registrazione;
        RisultatoHV risultato;
        QString errore;
        QStringList avvisi;
    };

    void ispeziona();
    void mostraParametri(const ParametriHV &p);
    void mostraRisultato();
    void mostraSesame(const std::optional<VerificaSesame> &v);
    void aggiornaStato();
    void concludi(const std::shared_ptr<Esito> &esito);
    void errore(const QString &testo);

    Ambiente &m_ambiente;
    QStringList m_file;
    QList<Canale> m_canali;
    std::shared_ptr<const Registrazione> m_registrazione;
    std::optional<RisultatoHV> m_risultato;
    QThread *m_thread = nullptr; // the running processing; owned, joined before it goes
    std::shared_ptr<std::atomic<bool>> m_annulla;
    bool m_centrata = false;

    QPushButton *m_btnAggiungi = nullptr;
    QPushButton *m_btnSvuota = nullptr;
    QLabel *m_lblFile = nullptr;
    QLineEdit *m_txtCampionamento = nullptr;
    QTableWidget *m_tblCanali = nullptr;
    QScrollArea *m_scorri = nullptr;

    QLineEdit *m_txtFinestra = nullptr;
    QLineEdit *m_txtSovrapposizione = nullptr;
    QLineEdit *m_txtTukey = nullptr;
    QLineEdit *m_txtBanda = nullptr;
    QLineEdit *m_txtFMin = nullptr;
    QLineEdit *m_txtFMax = nullptr;
    QLineEdit *m_txtPunti = nullptr;
    QLineEdit *m_txtPiccoMin = nullptr;
    QLineEdit *m_txtPiccoMax = nullptr;
    QComboBox *m_cmbOrizzontale = nullptr;
    QLineEdit *m_txtAzimut = nullptr;
    QCheckBox *m_chkAntitrigger = nullptr;
    QLineEdit *m_txtSta = nullptr;
    QLineEdit *m_txtLta = nullptr;
    QLineEdit *m_txtStaLtaMin = nullptr;
    QLineEdit *m_txtStaLtaMax = nullptr;
    QCheckBox *m_chkRifiuto = nullptr;
    QLineEdit *m_txtRifiutoN = nullptr;

    QPushButton *m_btnCalcola = nullptr;
    QPushButton *m_btnAnnulla = nullptr;
    QProgressBar *m_barra = nullptr;
    QLabel *m_lblEsito = nullptr;

    VistaTracce *m_picTracce = nullptr;
    VistaCurvaHV *m_picCurva = nullptr;
    QTableWidget *m_tblSesame = nullptr;
    QLabel *m_lblAffidabilita = nullptr;
    QLabel *m_lblChiarezza = nullptr;

    QPushButton *m_btnUsa = nullptr;
    QPushButton *m_btnEsporta = nullptr;
    QPushButton *m_btnChiudi = nullptr;
};
