// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialoghi.h"

#include <QList>
#include <QQueue>

using namespace Qt::StringLiterals;

// Dialogs answered in advance by the test; every request is recorded. A dialog with no answer
// queued is recorded as unexpected and answers as if cancelled, so no test ever blocks.
class DialoghiProgrammati : public Dialoghi
{
public:
    void prossimoFile(const QString &percorso, const QString &filtro = QString()) { m_file.enqueue({percorso, filtro}); }
    // The answer of the next "apri più file": the files chosen together (none: cancelled).
    void prossimiFile(const QStringList &percorsi, const QString &filtro = QString()) { m_piuFile.enqueue({percorsi, filtro}); }
    void prossimaRisposta(QMessageBox::StandardButton risposta) { m_risposte.enqueue(risposta); }
    void prossimoCarattere(std::optional<QFont> carattere) { m_caratteri.enqueue(carattere); }
    void prossimoColore(std::optional<QColor> colore) { m_colori.enqueue(colore); }

    QList<RichiestaFile> richiesteApri;
    QList<RichiestaFile> richiesteSalva;
    QList<Messaggio> messaggi;
    QList<QFont> caratteriIniziali;
    QList<QColor> coloriIniziali;
    QStringList inattesi;

    bool tuttoConsumato() const
    {
        return m_file.isEmpty() && m_piuFile.isEmpty() && m_risposte.isEmpty() && m_caratteri.isEmpty() && m_colori.isEmpty();
    }

protected:
    RispostaFile mostraApri(QWidget *, const RichiestaFile &richiesta) override
    {
        richiesteApri.append(richiesta);
        return prossimaRispostaFile(u"apri"_s);
    }
    RispostaPiuFile mostraApriPiu(QWidget *, const RichiestaFile &richiesta) override
    {
        richiesteApri.append(richiesta);
        if (m_piuFile.isEmpty()) {
            inattesi << u"apri più file"_s;
            return {};
        }
        return m_piuFile.dequeue();
    }
    RispostaFile mostraSalva(QWidget *, const RichiestaFile &richiesta) override
    {
        richiesteSalva.append(richiesta);
        return prossimaRispostaFile(u"salva"_s);
    }
    QMessageBox::StandardButton mostraMessaggio(QWidget *, const Messaggio &messaggio) override
    {
        messaggi.append(messaggio);
        if (m_risposte.isEmpty()) {
            // An informational box with only OK needs no answer from the test.
            if (messaggio.pulsanti != QMessageBox::Ok)
                inattesi << u"messaggio: "_s + messaggio.testo;
            return messaggio.pulsanti == QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::Cancel;
        }
        return m_risposte.dequeue();
    }
    std::optional<QFont> mostraCarattere(QWidget *, const QFont &iniziale) override
    {
        caratteriIniziali.append(iniziale);
        if (m_caratteri.isEmpty()) {
            inattesi << u"carattere"_s;
            return std::nullopt;
        }
        return m_caratteri.dequeue();
    }
    std::optional<QColor> mostraColore(QWidget *, const QColor &iniziale) override
    {
        coloriIniziali.append(iniziale);
        if (m_colori.isEmpty()) {
            inattesi << u"colore"_s;
            return std::nullopt;
        }
        return m_colori.dequeue();
    }

private:
    RispostaFile prossimaRispostaFile(const QString &tipo)
    {
        if (m_file.isEmpty()) {
            inattesi << tipo;
            return {};
        }
        return m_file.dequeue();
    }

    QQueue<RispostaFile> m_file;
    QQueue<RispostaPiuFile> m_piuFile;
    QQueue<QMessageBox::StandardButton> m_risposte;
    QQueue<std::optional<QFont>> m_caratteri;
    QQueue<std::optional<QColor>> m_colori;
};
