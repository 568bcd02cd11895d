// SPDX-License-Identifier: GPL-3.0-or-later
// Reads RTF documents (Word, WordPad, LibreOffice Writer, TextEdit) into a QTextDocument.
#pragma once

#include <QByteArray>
#include <QString>

QT_BEGIN_NAMESPACE
class QTextDocument;
QT_END_NAMESPACE

namespace rtf {

// Dynamic property of the QTextDocument that holds the author from the RTF \info group.
// The title goes to QTextDocument::DocumentTitle.
inline constexpr char kAuthorProperty[] = "author";

class Reader
{
public:
    // Replaces the document's content. Returns false with errorString() set when the data is
    // not RTF or cannot be read (the document is then left as it was); on success the
    // document holds everything that could be read.
    bool import(QTextDocument *document, const QByteArray &data);
    QString errorString() const { return m_errorString; }

private:
    QString m_errorString;
};

// Convenience for Reader::import; error (when given) receives the error text or is cleared.
bool fromRtf(QTextDocument *document, const QByteArray &data, QString *error = nullptr);

} // namespace rtf
