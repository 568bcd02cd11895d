// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmgrafico.h"

#include "ambiente.h"
#include "dialoghi.h"
#include "filesicuro.h"
#include "disegnografico.h"
#include "finestre.h"
#include "ingressi.h"
#include "telagrafico.h"
#include "twips.h"
#include "vistacurvahv.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QImageWriter>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// This is the text shown by the "?" menu; it explains that only the frequency axis of the
// comparison chart carries meaning.
const QString testoInfo =
    u"I dati significativi nei grafici sono quelli rappresentati sull'asse delle ascisse (frequenze di "
    u"risonanza). Le grandezze rappresentate sull'asse delle ordinate sono invece puramente orientative "
    u"(mancando misure sperimentali); in particolare si riporta 1) per il terreno il rapporto in dB tra le "
    u"velocità dei due strati e 2) per il fabbricato viene plottato il valore 10\u00B7log(H)."_s;

// Makes a framed colour square for the legend, 255 twips on each side, filled with the given
// colour through its palette.
QWidget *campione(QWidget *genitore, const QString &nome, const QColor &colore, int sinistra, int alto)
{
    auto *riquadro = new QFrame(genitore);
    riquadro->setObjectName(nome);
    riquadro->setFrameStyle(QFrame::Box | QFrame::Plain);
    riquadro->setLineWidth(1);
    QPalette tavolozza = riquadro->palette();
    tavolozza.setColor(QPalette::Window, colore);
    tavolozza.setColor(QPalette::WindowText, Qt::black);
    riquadro->setPalette(tavolozza);
    riquadro->setAutoFillBackground(true);
    riquadro->setGeometry(twips::rect(sinistra, alto, 255, 255));
    return riquadro;
}

QLabel *etichetta(QWidget *genitore, const QString &nome, const QString &testo, int sinistra, int alto)
{
    auto *label = new QLabel(testo, genitore);
    label->setObjectName(nome);
    // Places the label at its position in twips and sizes it to fit its text.
    label->move(twips::punto(sinistra, alto));
    label->adjustSize();
    return label;
}

// The legend was laid out for a narrow face; with a wider one its text is set narrower,
// all of it alike, rather than cut off at the frame's edge.
void adattaLegenda(QGroupBox *legenda, const QList<QLabel *> &etichette)
{
    // Labels must end at least 60 twips inside the legend's right edge.
    const int destra = legenda->width() - twips::px(60);
    const auto sporge = [&] {
        return std::any_of(etichette.begin(), etichette.end(),
                           [&](const QLabel *e) { return e->geometry().right() > destra; });
    };
    // Narrows the whole legend's font in steps of five, from 95% down to 70% at most, until no
    // label reaches past the limit. If the labels still overhang at 70%, they stay at that width.
    for (int stretch = 95; sporge() && stretch >= 70; stretch -= 5) {
        QFont carattere = legenda->font();
        carattere.setStretch(stretch);
        legenda->setFont(carattere);
        for (QLabel *label : etichette)
            label->adjustSize();
    }
}

// Writes the image as PNG when the name ends in .png, as BMP otherwise. A failed write leaves
// any existing file as it was. Returns the reason of a failure, empty on success.
QString scriviImmagine(const QImage &immagine, const QString &percorso)
{
    // The suffix is checked case-insensitively, so ".PNG" also writes PNG.
    const bool png = QFileInfo(percorso).suffix().compare(u"png"_s, Qt::CaseInsensitive) == 0;
    QByteArray codificata;
    QBuffer memoria(&codificata);
    // The image is encoded into memory first, so a failing encoder returns its error before the
    // target file is ever touched.
    memoria.open(QIODevice::WriteOnly);
    QImageWriter scrittore(&memoria, png ? QByteArrayLiteral("png") : QByteArrayLiteral("bmp"));
    if (!scrittore.write(immagine))
        return scrittore.errorString();

    // The write returns a reason only on failure; an absent reason becomes an empty string,
    // meaning success.
    return scriviFileSicuro(percorso, codificata).value_or(QString());
}

// The view as an SVG drawing of its logical size, made of vectors by the same render function
// as the screen, written through the safe write.
QString scriviSvg(const QSize &dimensione, const std::function<void(QPainter &)> &disegna, const QString &titolo,
                  const QString &percorso)
{
    QByteArray svg;
    QBuffer memoria(&svg);
    memoria.open(QIODevice::WriteOnly);
    QSvgGenerator generatore;
    generatore.setOutputDevice(&memoria);
    generatore.setSize(dimensione);
    // The view box matches the size, so one SVG unit is one logical pixel of the view.
    generatore.setViewBox(QRect(QPoint(0, 0), dimensione));
    generatore.setTitle(titolo);
    QPainter p;
    if (!p.begin(&generatore))
        return u"impossibile creare il disegno SVG"_s;
    // A white background is painted first, as the raster exports also do.
    p.fillRect(QRect(QPoint(0, 0), dimensione), Qt::white);
    disegna(p);
    p.end();
    return scriviFileSicuro(percorso, svg).value_or(QString());
}

} // namespace

FrmGrafico::FrmGrafico(Ambiente &ambiente, const Ingressi &ingressi, std::optional<DatiHV> curvaHV, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ambiente(ambiente)
{
    setObjectName(u"frmGrafico"_s);
    // The rule set in use is named where it is not the first version's.
    setWindowTitle(ingressi.norma() == Norma::NTC2008 ? u"Comparazione visiva "_s
                                                      : u"Comparazione visiva (%1)"_s.arg(norma::nome(ingressi.norma())));
    // Closing the window destroys it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *mnuEsporta = menuBar()->addAction(u"Esporta"_s);
    mnuEsporta->setObjectName(u"mnuEsporta"_s);
    connect(mnuEsporta, &QAction::triggered, this, &FrmGrafico::mnuEsporta_Click);
    // The "Curva H/V" entry and the view are created only when a curve is given. Otherwise
    // m_mnuVista and m_vistaHV stay null, and curvaHVMostrata reports false.
    if (curvaHV) {
        m_mnuVista = menuBar()->addAction(u"Curva H/V"_s);
        m_mnuVista->setObjectName(u"mnuVista"_s);
        connect(m_mnuVista, &QAction::triggered, this, &FrmGrafico::mnuVista_Click);
    }
    auto *mnuChiudi = menuBar()->addAction(u"Chiudi"_s);
    mnuChiudi->setObjectName(u"mnuChiudi"_s);
    connect(mnuChiudi, &QAction::triggered, this, &FrmGrafico::mnuChiudi_Click);
    auto *mnuInfo = menuBar()->addAction(u"?"_s);
    mnuInfo->setObjectName(u"mnuInfo"_s);
    connect(mnuInfo, &QAction::triggered, this, &FrmGrafico::mnuInfo_Click);

    auto *area = new QWidget(this);
    // The central area has a fixed size in twips. The chart, the legend and the H/V view are all
    // placed inside it by absolute geometry.
    area->setFixedSize(twips::size(6495, 6060));
    setCentralWidget(area);

    m_picCanvas = new TelaGrafico(leggiDatiGrafico(ingressi), twips::size(6375, 5055), area);
    m_picCanvas->setObjectName(u"picCanvas"_s);
    m_picCanvas->move(twips::punto(60, 0));

    auto *frame1 = new QGroupBox(u"LEGENDA"_s, area);
    frame1->setObjectName(u"Frame1"_s);
    frame1->setGeometry(twips::rect(60, 5040, 6375, 975));
    QPalette tavolozza = frame1->palette();
    tavolozza.setColor(QPalette::Window, tavolozza.color(QPalette::HighlightedText));
    frame1->setPalette(tavolozza);
    frame1->setAutoFillBackground(true);
    // The legend's font is set before the labels are made and fitted, so adattaLegenda measures
    // them in the font they will actually use.
    frame1->setFont(carattereGrafico());
    campione(frame1, u"Picture1"_s, QColor(0, 0, 255), 120, 480);
    QLabel *label1 = etichetta(frame1, u"Label1"_s, u"F1 -Frequenza risonanza fabbricato"_s, 480, 510);
    campione(frame1, u"Picture2"_s, QColor(255, 0, 0), 3600, 480);
    QLabel *label2 = etichetta(frame1, u"Label2"_s, u"Ft Frequenza risonanza terreno"_s, 3960, 510);
    // This must run after both labels exist, because it narrows the font until both fit.
    adattaLegenda(frame1, {label1, label2});

    if (curvaHV) {
        // Over the chart and its legend, the same place on screen.
        m_vistaHV = new VistaCurvaHV(area);
        m_vistaHV->setObjectName(u"picCurvaHV"_s);
        // The view covers the whole area, chart and legend together, and starts hidden; the menu
        // entry toggles it.
        m_vistaHV->setGeometry(QRect(QPoint(0, 0), area->size()));
        m_vistaHV->setAutoFillBackground(true);
        m_vistaHV->setDati(*curvaHV);
        m_vistaHV->hide();
    }

    // The window takes its fixed size from the central area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

bool FrmGrafico::curvaHVMostrata() const
{
    return m_vistaHV && m_vistaHV->isVisible();
}

void FrmGrafico::mnuVista_Click()
{
    if (!m_vistaHV)
        return;
    // Toggles the view. Raising it keeps it above the chart, and the menu text always names the
    // other view.
    const bool mostra = !m_vistaHV->isVisible();
    m_vistaHV->setVisible(mostra);
    if (mostra)
        m_vistaHV->raise();
    m_mnuVista->setText(mostra ? u"Comparazione"_s : u"Curva H/V"_s);
}

const QImage &FrmGrafico::immagine() const
{
    return m_picCanvas->immagine();
}

void FrmGrafico::mnuEsporta_Click()
{
    Dialoghi &dialoghi = m_ambiente.dialoghi;
    RichiestaFile richiesta;
    richiesta.titolo = u"Esporta grafico"_s;
    richiesta.cartella = dialoghi.cartellaRecente();
    richiesta.nomeProposto = u"grafico_risonanza1.bmp"_s;
    richiesta.filtri = QStringList{u"esporta grafico (*.bmp)"_s, u"PNG (*.png)"_s, u"SVG (*.svg)"_s};
    richiesta.chiediSovrascrittura = true;
    const RispostaFile risposta = dialoghi.salvaFile(this, richiesta);
    // An empty path means the dialog was cancelled.
    if (risposta.percorso.isEmpty())
        return;

    const QString suffisso = QFileInfo(risposta.percorso).suffix().toLower();
    const bool hv = curvaHVMostrata();
    // The export draws whichever view is showing, at that view's logical size.
    const QSize dimensione = hv ? m_vistaHV->size() : immagine().size();
    // The lambda captures locals by reference; it is only called within this function.
    const auto disegna = [&](QPainter &p) {
        if (hv)
            disegnaCurvaHV(p, QRectF(QPoint(0, 0), dimensione), m_vistaHV->dati(), m_vistaHV->stile());
        else
            disegnaGrafico(p, dimensione, m_picCanvas->dati());
    };
    QString motivo;
    if (suffisso == u"svg") {
        motivo = scriviSvg(dimensione, disegna, windowTitle().trimmed(), risposta.percorso);
    } else {
        // A PNG goes into documents: drawn at twice the size at least, so it prints sharp. A BMP
        // stays the drawing as shown at its logical size.
        const qreal rapporto = suffisso == u"png" ? std::max(devicePixelRatioF(), 2.0) : 1.0;
        QImage daScrivere = immagine();
        // A BMP of the comparison chart is the canvas image as it is. Every other case is redrawn
        // into a fresh white image, using the device pixel ratio so that drawing stays in logical
        // coordinates.
        if (hv || rapporto != 1.0) {
            daScrivere = QImage((QSizeF(dimensione) * rapporto).toSize(), QImage::Format_RGB32);
            daScrivere.setDevicePixelRatio(rapporto);
            daScrivere.fill(Qt::white);
            QPainter p(&daScrivere);
            disegna(p);
        }
        motivo = scriviImmagine(daScrivere, risposta.percorso);
    }
    // An empty reason means the file was written.
    if (motivo.isEmpty())
        return;
    Messaggio errore;
    errore.testo = u"Impossibile esportare il grafico nel file \"%1\": %2"_s.arg(
        QDir::toNativeSeparators(risposta.percorso), motivo);
    errore.icona = QMessageBox::Critical;
    errore.pulsanti = QMessageBox::Ok;
    dialoghi.messaggio(this, errore);
}

void FrmGrafico::mnuChiudi_Click()
{
    close();
}

void FrmGrafico::mnuInfo_Click()
{
    Messaggio info;
    info.testo = testoInfo;
    info.titolo = u"Scala verticale arbitraria"_s;
    info.icona = QMessageBox::Information;
    info.pulsanti = QMessageBox::Ok;
    m_ambiente.dialoghi.messaggio(this, info);
}

void FrmGrafico::showEvent(QShowEvent *evento)
{
    QMainWindow::showEvent(evento);
    // The window is centred only on its first show; later shows keep wherever the user moved it.
    if (!m_centrata) {
        m_centrata = true;
        ::centraSulloSchermo(this);
    }
}

