// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ambiente.h"
#include "barrastato.h"
#include "dialoghiprogrammati.h"
#include "finestre.h"
#include "frmprincipale.h"
#include "richtextbox.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

// The main window shown and active, with dialogs answered by the test.
struct FinestraProva
{
    StatoCondiviso stato;
    DialoghiProgrammati dialoghi;
    FinestreCaricate finestre;
    Ambiente ambiente{stato, dialoghi, finestre};
    QPointer<FrmPrincipale> finestra;

    FinestraProva()
    {
        // Every test starts as a first run: no rule set remembered from another test.
        QSettings().clear();
        finestra = new FrmPrincipale(ambiente);
        finestre.registra(finestra);
        finestra->show();
        finestra->activateWindow();
    }
    // Every window loaded meanwhile goes too, so that no test sees another's windows.
    ~FinestraProva() { qDeleteAll(finestre.elenco()); }

    bool attiva() { return QTest::qWaitForWindowActive(finestra); }

    template<typename T> T *controllo(const QString &nome) const { return finestra->findChild<T *>(nome); }
    QComboBox *combo(const QString &nome) const { return controllo<QComboBox>(nome); }
    QLineEdit *campo(const QString &nome) const { return controllo<QLineEdit>(nome); }
    QString pannello(int i) const { return controllo<BarraStato>(u"StatusBar1"_s)->pannello(i)->text(); }
    QIcon immaginePannello(int i) const { return controllo<BarraStato>(u"StatusBar1"_s)->pannello(i)->picture(); }
    QString rapporto() const { return finestra->rapporto()->text(); }

    // The edit field of a text box or of an editable combo box.
    static QLineEdit *campoDi(QWidget *controllo)
    {
        if (auto *combo = qobject_cast<QComboBox *>(controllo))
            return combo->lineEdit();
        return qobject_cast<QLineEdit *>(controllo);
    }

    // A pick from the combo box's list, as the user makes it with the mouse.
    static void scegli(QComboBox *combo, const QString &voce)
    {
        combo->showPopup();
        QAbstractItemView *vista = combo->view();
        const QModelIndex indice = combo->model()->index(combo->findText(voce, Qt::MatchExactly), 0);
        vista->scrollTo(indice);
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(indice).center());
    }

    // Replaces the whole text by typing, as the user does after selecting it.
    static void digita(QWidget *controllo, const QString &testo)
    {
        controllo->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(controllo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(controllo, Qt::Key_Delete);
        QTest::keyClicks(controllo, testo);
    }

    // Replaces the whole text by pasting it from the clipboard (Ctrl+A, Ctrl+V): no key filter
    // sees the characters.
    static void incolla(QWidget *controllo, const QString &testo)
    {
        QGuiApplication::clipboard()->setText(testo);
        controllo->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(controllo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(controllo, Qt::Key_V, Qt::ControlModifier);
    }
};
