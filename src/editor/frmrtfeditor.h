// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imagelist.h"

#include <QByteArray>
#include <QMainWindow>
#include <QString>

#include <functional>

struct Ambiente;
struct RichiestaFile;
class QAction;
class QPushButton;
class QToolBar;
class QTextDocument;
class RichTextBox;
class Stampanti;

// frmRtfeditor: a copy of the main window's report to edit, format, save, open and print as
// RTF. Modeless; it deletes itself on close and never writes back into the main window.
class FrmRtfeditor : public QMainWindow
{
    Q_OBJECT

public:
    FrmRtfeditor(Ambiente &ambiente, const QByteArray &rtfRapporto, QWidget *parent = nullptr);

    RichTextBox *testo() const { return RichTextBox1; }

    // The PDF report of the project, made from this window's text: the main window hands it in,
    // and the toolbar then offers "Esporta relazione PDF…".
    using EsportaPdf = std::function<void(QWidget *finestra, const QTextDocument *rapporto)>;
    void impostaEsportaPdf(EsportaPdf esporta);

    // The toolbar runs the command named by the button's key; other keys do nothing.
    void Toolbar1_ButtonClick(QAction *pulsante);

    // Commands, each the Click handling of a hidden button.
    void cmdApri_Click();
    bool cmdSalva_Click(); // true when the file was written
    void cmdStampa_Click();
    void cmdEsci_Click();

    // Fits the text box to the window's outer size.
    void Form_Resize();

protected:
    void closeEvent(QCloseEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    void moveEvent(QMoveEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void Form_Load(const QByteArray &rtfRapporto);
    void creaToolbar();
    void creaPulsantiNascosti();

    void nuovo();
    void cambiaCarattere();
    void cambiaColore();
    bool chiediSeSalvare();
    void erroreFile(const QString &testo);
    RichiestaFile richiestaRtf(const QString &titolo) const;
    Stampanti &stampanti() const;

    Ambiente &m_ambiente;
    ImageList ImageList1;
    EsportaPdf m_esportaPdf;
    QString m_nomeFile;         // the file name the open and save chooser last held
    bool m_uscitaScelta = false; // Esci has asked already: the close must not ask again
    bool m_centrata = false;

    QToolBar *Toolbar1 = nullptr;
    RichTextBox *RichTextBox1 = nullptr;

    // Never shown: they carry commands, as their Click handlers.
    QPushButton *cmdApri = nullptr;
    QPushButton *cmdSalva = nullptr;
    QPushButton *cmdStampa = nullptr;
    QPushButton *cmdEsci = nullptr;
};
