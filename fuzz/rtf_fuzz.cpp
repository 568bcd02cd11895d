// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry for the RTF codec: any bytes either open or give an error; whatever opens
// is written again, and our own output must open with the same text.
#include "rtfreader.h"
#include "rtfwriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt must not see libFuzzer's options.
    static int argc = 1;
    static char name[] = "rtf_fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    rtf::Reader reader;
    if (!reader.import(&doc, bytes)) {
        if (reader.errorString().isEmpty())
            std::abort(); // a failure must say why
        return 0;
    }
    const QByteArray written = rtf::toRtf(doc);
    QTextDocument again;
    if (!rtf::fromRtf(&again, written))
        std::abort(); // our own output must open
    if (again.toPlainText() != doc.toPlainText())
        std::abort(); // and keep the text
    return 0;
}
