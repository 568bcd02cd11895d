// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "uscite.h"

#include <QTextEdit>

#include <optional>

// The rich-text box the program works with: a QTextEdit seen through the program's own view
// of its text, plain text with CR LF line ends, with positions counted in that view.
class RichTextBox : public QTextEdit, public BoxRapporto
{
    Q_OBJECT

public:
    explicit RichTextBox(QWidget *parent = nullptr);

    // Arial 9.75 pt (its metric twin, Liberation Sans, where Arial is missing).
    static QFont fontPredefinito();

    // Replaces the whole content; the text takes the box's default font, earlier formatting
    // is gone. CR LF, CR and LF each end a paragraph.
    void setText(const QString &testo) override;
    // The content as characters, each paragraph ended by CR LF except the last.
    QString text() const override;
    int textLength() const;

    // Writing the start leaves nothing selected; the length then selects from the start.
    void setSelStart(int posizione) override;
    int selStart() const;
    void setSelLength(int lunghezza) override;
    int selLength() const;

    // Character attributes of the selection, or of what is typed next when nothing is
    // selected. A read reports nullopt when the selection mixes on and off.
    void setSelUnderline(bool attivo) override;
    std::optional<bool> selUnderline() const;
    void setSelBold(bool attivo);
    std::optional<bool> selBold() const;
    void setSelItalic(bool attivo);
    std::optional<bool> selItalic() const;
    void setSelFontName(const QString &nome);
    void setSelFontSize(float punti);
    void setSelColor(const QColor &colore);
    QColor selColor() const;

    // Alignment of the paragraphs the selection touches: 0 left, 1 right, 2 centre.
    void setSelAlignment(int codice);

    // The whole content as RTF, fonts, underline, colour and alignment included.
    QByteArray textRTF() const;
    // Replaces the whole content; on failure the box stays as it was and `errore` says why.
    bool setTextRTF(const QByteArray &rtf, QString *errore = nullptr);
    // Load and save the whole content as an RTF document. A failed save leaves an existing
    // file as it was.
    bool loadFile(const QString &percorso, QString *errore = nullptr);
    bool saveFile(const QString &percorso, QString *errore = nullptr) const;

    // Whether lines break anywhere in a word, as they do once the text holds words so long
    // that breaking them only at blanks would freeze the layout.
    bool aCapoOvunque() const;

private:
    void controllaParoleLunghe(int posizione, int aggiunti);
    int aDocumento(int posizioneVista) const;
    int aVista(int posizioneDocumento) const;
    std::optional<bool> statoSelezione(bool (*attributo)(const QTextCharFormat &)) const;
    void unisciFormato(const QTextCharFormat &formato);
};
