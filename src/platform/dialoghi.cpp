// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialoghi.h"

#include "configurazione.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString Dialoghi::titoloApplicazione()
{
    return QString::fromUtf16(DR_APP_TITLE);
}

namespace {

bool esisteCartella(const QString &percorso)
{
    return !percorso.isEmpty() && QFileInfo(percorso).isDir();
}

} // namespace

QString Dialoghi::cartellaRecente(const QString &categoria) const
{
    // A folder that is gone (or a Documents folder never made) would reach the chooser as a
    // file name to propose: start at home instead.
    const QString cartella = m_cartelle.value(categoria);
    if (esisteCartella(cartella))
        return cartella;
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return esisteCartella(documenti) ? documenti : QDir::homePath();
}

QString Dialoghi::percorsoIniziale(const RichiestaFile &richiesta)
{
    const QString cartella = esisteCartella(richiesta.cartella) ? richiesta.cartella : QDir::homePath();
    if (richiesta.nomeProposto.isEmpty())
        return cartella;
    return QDir(cartella).filePath(richiesta.nomeProposto);
}

void Dialoghi::ricordaFile(const QString &percorso, const QString &categoria)
{
    if (percorso.isEmpty())
        return;
    const QString cartella = QFileInfo(percorso).absolutePath();
    m_cartelle.insert(QString(), cartella);
    if (!categoria.isEmpty())
        m_cartelle.insert(categoria, cartella);
}

RispostaFile Dialoghi::apriFile(QWidget *genitore, const RichiestaFile &richiesta)
{
    const RispostaFile risposta = mostraApri(genitore, richiesta);
    ricordaFile(risposta.percorso, richiesta.categoria);
    return risposta;
}

RispostaPiuFile Dialoghi::apriPiuFile(QWidget *genitore, const RichiestaFile &richiesta)
{
    const RispostaPiuFile risposta = mostraApriPiu(genitore, richiesta);
    if (!risposta.percorsi.isEmpty())
        ricordaFile(risposta.percorsi.first(), richiesta.categoria);
    return risposta;
}

RispostaFile Dialoghi::salvaFile(QWidget *genitore, const RichiestaFile &richiesta)
{
    const RispostaFile risposta = mostraSalva(genitore, richiesta);
    ricordaFile(risposta.percorso, richiesta.categoria);
    return risposta;
}

QMessageBox::StandardButton Dialoghi::messaggio(QWidget *genitore, const Messaggio &messaggio)
{
    Messaggio completo = messaggio;
    if (completo.titolo.isEmpty())
        completo.titolo = titoloApplicazione();
    return mostraMessaggio(genitore, completo);
}

std::optional<QString> Dialoghi::conEstensione(QWidget *genitore, const QString &percorso, const QString &estensione)
{
    if (!QFileInfo(percorso).suffix().isEmpty())
        return percorso;
    QString completo = percorso;
    if (!completo.endsWith(u'.'))
        completo += u'.';
    completo += estensione;
    if (QFileInfo::exists(completo)) {
        Messaggio domanda;
        domanda.testo = u"Il file «%1» esiste già. Sostituirlo?"_s.arg(QDir::toNativeSeparators(completo));
        domanda.icona = QMessageBox::Warning;
        domanda.pulsanti = QMessageBox::Yes | QMessageBox::No;
        domanda.predefinito = QMessageBox::No;
        if (messaggio(genitore, domanda) != QMessageBox::Yes)
            return std::nullopt;
    }
    return completo;
}

std::optional<QFont> Dialoghi::scegliCarattere(QWidget *genitore, const QFont &iniziale)
{
    return mostraCarattere(genitore, iniziale);
}

std::optional<QColor> Dialoghi::scegliColore(QWidget *genitore, const QColor &iniziale)
{
    return mostraColore(genitore, iniziale);
}

RispostaFile DialoghiQt::mostraApri(QWidget *genitore, const RichiestaFile &richiesta)
{
    RispostaFile risposta;
    risposta.percorso = QFileDialog::getOpenFileName(genitore, richiesta.titolo, percorsoIniziale(richiesta),
                                                     richiesta.filtri.join(u";;"_s), &risposta.filtroScelto);
    return risposta;
}

RispostaPiuFile DialoghiQt::mostraApriPiu(QWidget *genitore, const RichiestaFile &richiesta)
{
    RispostaPiuFile risposta;
    risposta.percorsi = QFileDialog::getOpenFileNames(genitore, richiesta.titolo, percorsoIniziale(richiesta),
                                                      richiesta.filtri.join(u";;"_s), &risposta.filtroScelto);
    return risposta;
}

RispostaFile DialoghiQt::mostraSalva(QWidget *genitore, const RichiestaFile &richiesta)
{
    RispostaFile risposta;
    QFileDialog::Options opzioni;
    if (!richiesta.chiediSovrascrittura)
        opzioni |= QFileDialog::DontConfirmOverwrite;
    risposta.percorso = QFileDialog::getSaveFileName(genitore, richiesta.titolo, percorsoIniziale(richiesta),
                                                     richiesta.filtri.join(u";;"_s), &risposta.filtroScelto,
                                                     opzioni);
    return risposta;
}

QMessageBox::StandardButton DialoghiQt::mostraMessaggio(QWidget *genitore, const Messaggio &messaggio)
{
    QMessageBox box(messaggio.icona, messaggio.titolo, messaggio.testo, messaggio.pulsanti, genitore);
    if (messaggio.predefinito != QMessageBox::NoButton)
        box.setDefaultButton(messaggio.predefinito);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

std::optional<QFont> DialoghiQt::mostraCarattere(QWidget *genitore, const QFont &iniziale)
{
    bool ok = false;
    const QFont scelto = QFontDialog::getFont(&ok, iniziale, genitore);
    return ok ? std::optional<QFont>(scelto) : std::nullopt;
}

std::optional<QColor> DialoghiQt::mostraColore(QWidget *genitore, const QColor &iniziale)
{
    const QColor scelto = QColorDialog::getColor(iniziale, genitore);
    return scelto.isValid() ? std::optional<QColor>(scelto) : std::nullopt;
}
