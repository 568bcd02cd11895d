// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QHash>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// A message box: text, title, icon, buttons and default button.
struct Messaggio
{
    QString testo;
    QString titolo; // empty: the application's title
    QMessageBox::Icon icona = QMessageBox::NoIcon;
    QMessageBox::StandardButtons pulsanti = QMessageBox::Ok;
    QMessageBox::StandardButton predefinito = QMessageBox::NoButton;
};

// An open or save file chooser.
struct RichiestaFile
{
    QString titolo;
    QString cartella;     // where it starts
    QString nomeProposto; // preset file name, may be empty
    QStringList filtri;   // "description (*.ext)"
    bool chiediSovrascrittura = true; // save only
    QString categoria;    // files of one kind (e.g. "dati") remember their own folder too
};

struct RispostaFile
{
    QString percorso;     // empty: cancelled
    QString filtroScelto;
};

// "Apri più file": one file or several chosen together in one chooser.
struct RispostaPiuFile
{
    QStringList percorsi; // empty: cancelled
    QString filtroScelto;
};

// Every modal dialog of the program goes through here, so that tests can answer in advance.
// It also remembers the folder of the last file chosen in this run.
class Dialoghi
{
public:
    virtual ~Dialoghi() = default;

    RispostaFile apriFile(QWidget *genitore, const RichiestaFile &richiesta);
    // A recording in one file per component is chosen in one step: the files in the order given.
    RispostaPiuFile apriPiuFile(QWidget *genitore, const RichiestaFile &richiesta);
    RispostaFile salvaFile(QWidget *genitore, const RichiestaFile &richiesta);
    QMessageBox::StandardButton messaggio(QWidget *genitore, const Messaggio &messaggio);
    std::optional<QFont> scegliCarattere(QWidget *genitore, const QFont &iniziale);
    std::optional<QColor> scegliColore(QWidget *genitore, const QColor &iniziale);
    // A name chosen for saving, typed without extension, gets `estensione` ("rtf"), so that the
    // file shows under its filter. The chooser asked about the name as typed: a file with the
    // whole name is replaced only if the user agrees here. Nothing when the user declines.
    std::optional<QString> conEstensione(QWidget *genitore, const QString &percorso, const QString &estensione);

    // The folder of the last file chosen in this run (of the given kind, when one is given),
    // else the user's documents folder, else the home folder: always a folder that exists.
    QString cartellaRecente(const QString &categoria = QString()) const;
    // What a chooser is given to start from: the request's folder (the home folder when that
    // does not exist), with the proposed name when there is one.
    static QString percorsoIniziale(const RichiestaFile &richiesta);
    void ricordaFile(const QString &percorso, const QString &categoria = QString());

    static QString titoloApplicazione();

protected:
    virtual RispostaFile mostraApri(QWidget *genitore, const RichiestaFile &richiesta) = 0;
    virtual RispostaPiuFile mostraApriPiu(QWidget *genitore, const RichiestaFile &richiesta) = 0;
    virtual RispostaFile mostraSalva(QWidget *genitore, const RichiestaFile &richiesta) = 0;
    virtual QMessageBox::StandardButton mostraMessaggio(QWidget *genitore, const Messaggio &messaggio) = 0;
    virtual std::optional<QFont> mostraCarattere(QWidget *genitore, const QFont &iniziale) = 0;
    virtual std::optional<QColor> mostraColore(QWidget *genitore, const QColor &iniziale) = 0;

private:
    QHash<QString, QString> m_cartelle; // by kind; "" for any file
};

// The real dialogs of Qt.
class DialoghiQt : public Dialoghi
{
protected:
    RispostaFile mostraApri(QWidget *genitore, const RichiestaFile &richiesta) override;
    RispostaPiuFile mostraApriPiu(QWidget *genitore, const RichiestaFile &richiesta) override;
    RispostaFile mostraSalva(QWidget *genitore, const RichiestaFile &richiesta) override;
    QMessageBox::StandardButton mostraMessaggio(QWidget *genitore, const Messaggio &messaggio) override;
    std::optional<QFont> mostraCarattere(QWidget *genitore, const QFont &iniziale) override;
    std::optional<QColor> mostraColore(QWidget *genitore, const QColor &iniziale) override;
};
