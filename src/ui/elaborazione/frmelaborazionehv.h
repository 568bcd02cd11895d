// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "elaborazionehv.h"
#include "fabbricato.h"
#include "registrazione.h"
#include "sesame.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct Ambiente;
class GruppoParametriHV;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QTableWidget;
class RiquadroSesame;
class QTabWidget;
class QThread;
class VistaCurvaHV;
class VistaMappaDirezionale;
class VistaTracce;

// "Elaborazione H/V": the H/V curve of a raw three-component recording. The files and their
// channels (each mapped to Z, N or E), the processing's choices (remembered between runs), the
// run off the GUI thread with its progress and "Annulla", then the windows over the traces (a
// click takes one out or puts it back), the curve with each kept window's own, the SESAME check,
// the site's directional view (computed when its tab is first shown), and the curve handed to the
// Misure window or exported. A top-level window that deletes itself on close.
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
    // The site's directional view of the last processing, once its tab was shown.
    const std::optional<MappaDirezionale> &mappa() const { return m_mappa; }
    QStringList file() const { return m_file; }
    bool inCorso() const { return m_thread != nullptr; }

    // The choices as the fields show them; the reason when one is not a valid number.
    std::optional<ParametriHV> parametri(QString *errore = nullptr) const;

signals:
    // "Usa questa curva": the curve as an imported file would give it, the recording's files,
    // the processing's key=value list.
    void curvaScelta(const CurvaHV &curva, const QStringList &registrazione, const QList<std::pair<QString, QString>> &parametri);
    void avanzamento(int percento);
    void elaborazioneFinita(); // a processing or the directional view ended, however

public slots:
    void btnScegli_Click();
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
    void mostraRisultato();
    void mostraSesame(const std::optional<VerificaSesame> &v);
    void aggiornaStato();
    void concludi(const std::shared_ptr<Esito> &esito);
    void calcolaMappa();
    void concludiMappa(const std::shared_ptr<MappaDirezionale> &esito);
    static std::function<void(int)> avanzamentoPer(QPointer<FrmElaborazioneHV> finestra);
    void errore(const QString &testo);

    Ambiente &m_ambiente;
    QStringList m_file;
    QList<Canale> m_canali;
    std::shared_ptr<const Registrazione> m_registrazione;
    std::optional<RisultatoHV> m_risultato;
    std::optional<MappaDirezionale> m_mappa;
    QThread *m_thread = nullptr; // the running processing; owned, joined before it goes
    std::shared_ptr<std::atomic<bool>> m_annulla;
    bool m_centrata = false;

    QPushButton *m_btnScegli = nullptr;
    QPushButton *m_btnSvuota = nullptr;
    QLabel *m_lblFile = nullptr;
    QLineEdit *m_txtCampionamento = nullptr;
    QTableWidget *m_tblCanali = nullptr;
    QScrollArea *m_scorri = nullptr;

    GruppoParametriHV *m_parametri = nullptr;

    QPushButton *m_btnCalcola = nullptr;
    QPushButton *m_btnAnnulla = nullptr;
    QProgressBar *m_barra = nullptr;
    QLabel *m_lblEsito = nullptr;

    VistaTracce *m_picTracce = nullptr;
    QTabWidget *m_schede = nullptr;
    VistaCurvaHV *m_picCurva = nullptr;
    VistaMappaDirezionale *m_picMappa = nullptr;
    RiquadroSesame *m_sesame = nullptr;

    QPushButton *m_btnUsa = nullptr;
    QPushButton *m_btnEsporta = nullptr;
    QPushButton *m_btnChiudi = nullptr;
};
