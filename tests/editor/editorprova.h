// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ambiente.h"
#include "dialoghiprogrammati.h"
#include "finestre.h"
#include "frmrtfeditor.h"
#include "richtextbox.h"
#include "stampante.h"

#include <QAction>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>

using namespace Qt::StringLiterals;

// An editor window shown on its own, with dialogs answered by the test and a printer that
// writes into a PDF file of a temporary folder.
struct EditorProva
{
    QTemporaryDir cartella;
    StatoCondiviso stato;
    DialoghiProgrammati dialoghi;
    FinestreCaricate finestre;
    StampantiPdf stampanti{cartella.filePath(u"stampa.pdf"_s), QPageSize(QPageSize::A4)};
    Ambiente ambiente{stato, dialoghi, finestre};
    QPointer<FrmRtfeditor> finestra;

    explicit EditorProva(const QByteArray &rtf = rtfDi(u"Prima riga\nSeconda riga"_s))
    {
        ambiente.stampanti = &stampanti;
        finestra = new FrmRtfeditor(ambiente, rtf);
        finestre.registra(finestra);
        finestra->show();
    }
    ~EditorProva() { qDeleteAll(finestre.elenco()); }

    RichTextBox *box() const { return finestra->testo(); }
    QString file(const QString &nome) const { return cartella.filePath(nome); }

    // Clicks a toolbar button by its key.
    void premi(const QString &chiave) const
    {
        for (QAction *azione : finestra->findChild<QToolBar *>(u"Toolbar1"_s)->actions()) {
            if (azione->objectName() == chiave) {
                azione->trigger();
                return;
            }
        }
        QFAIL("no such toolbar key");
    }

    // RTF of a plain text, as a report copy to start from.
    static QByteArray rtfDi(const QString &testo)
    {
        RichTextBox sorgente;
        sorgente.setText(testo);
        return sorgente.textRTF();
    }
};
