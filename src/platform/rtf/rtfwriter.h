// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a QTextDocument as RTF that Word, WordPad, LibreOffice and our Reader open.
#pragma once

#include <QByteArray>
#include <QString>

QT_BEGIN_NAMESPACE
class QIODevice;
class QTextDocument;
QT_END_NAMESPACE

namespace rtf {

class Writer
{
public:
    // Writes the whole document to an open, writable device. Returns false with
    // errorString() set when the device refuses the data.
    bool write(const QTextDocument *document, QIODevice *device);
    QString errorString() const { return m_errorString; }

private:
    QString m_errorString;
};

QByteArray toRtf(const QTextDocument &document);

} // namespace rtf
