// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialettocsv.h"

#include "cp1252.h"

#include <QList>
#include <QStringDecoder>

#include <array>

using namespace Qt::StringLiterals;

namespace batch {

namespace {

// Whether the bytes are UTF-8; a sequence cut by the end of the sample counts as UTF-8 unless
// the sample is the whole file (a stateless decoder takes a cut sequence for an error).
bool utf8Valido(QByteArrayView byte, bool completo)
{
    QStringDecoder decodifica(QStringDecoder::Utf8,
                              completo ? QStringDecoder::Flag::Stateless : QStringDecoder::Flag::Default);
    // Only the decoder's error flag matters here. The decoded text is thrown away.
    const QString testo = decodifica(byte);
    return !decodifica.hasError();
}

// The first lines of the sample split into fields, quotes respected. The last line is left out
// when the sample may have cut it.
QList<QList<QByteArray>> righeCampione(QByteArrayView testo, char separatore, bool completo, int massimo)
{
    QList<QList<QByteArray>> righe;
    QList<QByteArray> campi;
    QByteArray campo;
    bool virgolette = false;
    // Reading stops once `massimo` lines are collected, so a large sample costs no more than its
    // first lines.
    for (qsizetype i = 0; i < testo.size() && righe.size() < massimo; ++i) {
        const char c = testo[i];
        // Inside quotes, separators and newlines stay in the field, so a quoted field that spans
        // lines is still one field. The quote marks themselves are never kept.
        if (virgolette) {
            if (c == '"') {
                // A doubled quote inside quotes stands for one literal quote and does not close
                // the field.
                if (i + 1 < testo.size() && testo[i + 1] == '"') {
                    campo += '"';
                    ++i;
                } else {
                    virgolette = false;
                }
            } else {
                campo += c;
            }
        } else if (c == '"') {
            virgolette = true;
        } else if (c == separatore) {
            campi.append(campo);
            campo.clear();
        } else if (c == '\n') {
            // A CR before the LF is dropped, so CR LF files give the same last field as LF files.
            if (campo.endsWith('\r'))
                campo.chop(1);
            campi.append(campo);
            righe.append(campi);
            campi.clear();
            campo.clear();
        } else {
            campo += c;
        }
    }
    // A last line without a newline counts only when the sample is the whole file and no quote is
    // left open. For "a;b\nc;d", a complete sample gives two rows and a partial one gives one.
    if (completo && !virgolette && (!campi.isEmpty() || !campo.isEmpty())) {
        campi.append(campo);
        righe.append(campi);
    }
    return righe;
}

// How many separators each line holds outside quotes.
QList<int> contaSeparatori(QByteArrayView testo, char separatore, bool completo, int massimo)
{
    QList<int> conti;
    for (const QList<QByteArray> &riga : righeCampione(testo, separatore, completo, massimo))
        conti.append(static_cast<int>(riga.size()) - 1);
    return conti;
}

// -12,5 or 3,2E-4: digits on both sides of the mark.
bool numeroCon(QByteArrayView campo, char segno)
{
    campo = campo.trimmed();
    qsizetype i = 0;
    if (i < campo.size() && (campo[i] == '-' || campo[i] == '+'))
        ++i;
    const qsizetype inizio = i;
    while (i < campo.size() && campo[i] >= '0' && campo[i] <= '9')
        ++i;
    // The integer part needs at least one digit and must be followed by the mark. With ',', "12"
    // and ",5" fail.
    if (i == inizio || i >= campo.size() || campo[i] != segno)
        return false;
    const qsizetype decimali = ++i;
    while (i < campo.size() && campo[i] >= '0' && campo[i] <= '9')
        ++i;
    // At least one digit must follow the mark, so "12," fails.
    if (i == decimali)
        return false;
    if (i < campo.size() && (campo[i] == 'e' || campo[i] == 'E')) {
        ++i;
        if (i < campo.size() && (campo[i] == '-' || campo[i] == '+'))
            ++i;
        while (i < campo.size() && campo[i] >= '0' && campo[i] <= '9')
            ++i;
    }
    // Nothing may follow the number. "1.234,5" counts for neither ',' nor '.', because the
    // grouping dot breaks the pattern for both marks.
    return i == campo.size();
}

} // namespace

QString Dialetto::descrizione() const
{
    const QString sep = separatore == '\t' ? u"tabulazione"_s : QString(QLatin1Char(separatore));
    const QString cod = codifica == Codifica::Windows1252 ? u"Windows-1252"_s : (bom ? u"UTF-8 con BOM"_s : u"UTF-8"_s);
    return u"separatore %1, decimale '%2', %3, %4"_s.arg(sep, QString(QLatin1Char(decimale)), cod,
                                                        crlf ? u"CR LF"_s : u"LF"_s);
}

QByteArray Dialetto::inByte(const QString &testo) const
{
    return codifica == Codifica::Windows1252 ? cp1252::codifica(testo) : testo.toUtf8();
}

QString Dialetto::inTesto(QByteArrayView byte) const
{
    return codifica == Codifica::Windows1252 ? cp1252::decodifica(byte) : QString::fromUtf8(byte);
}

Dialetto rilevaDialetto(QByteArrayView inizio, const SceltaDialetto &scelta, bool completo)
{
    Dialetto d;
    // The BOM is cut before detection, so it plays no part in the UTF-8 test or the counts.
    d.bom = inizio.startsWith("\xEF\xBB\xBF");
    if (d.bom)
        inizio = inizio.sliced(3);
    // A BOM or a valid UTF-8 sample means UTF-8, anything else means Windows-1252, unless the user
    // chose.
    d.codifica = scelta.codifica.value_or(d.bom || utf8Valido(inizio, completo) ? Codifica::Utf8 : Codifica::Windows1252);
    // A Windows-1252 file is never written back with a UTF-8 BOM.
    if (d.codifica == Codifica::Windows1252)
        d.bom = false;

    constexpr int righeEsaminate = 50;
    if (scelta.separatore) {
        d.separatore = *scelta.separatore;
    } else {
        // The candidate found in the header whose count the most lines repeat; ";" first, as the
        // Italian spreadsheets write it.
        double migliore = -1.0;
        // A candidate is skipped when the header line has none of it. If every candidate is
        // skipped, the default ';' stays.
        for (const char candidato : {';', '\t', ','}) {
            const QList<int> conti = contaSeparatori(inizio, candidato, completo, righeEsaminate);
            if (conti.isEmpty() || conti.first() == 0)
                continue;
            int uguali = 0;
            for (int c : conti)
                uguali += c == conti.first() ? 1 : 0;
            // Example: the header has 4 ';' and 9 of 10 lines also have 4, giving 0.9. The strict
            // `>` keeps the earlier candidate on a tie.
            const double quota = static_cast<double>(uguali) / static_cast<double>(conti.size());
            if (quota > migliore) {
                migliore = quota;
                d.separatore = candidato;
            }
        }
    }

    if (scelta.decimale) {
        d.decimale = *scelta.decimale;
    } else {
        int virgole = 0;
        int punti = 0;
        const auto righe = righeCampione(inizio, d.separatore, completo, righeEsaminate);
        // Row 0 is the header, and its names are never numbers.
        for (qsizetype r = 1; r < righe.size(); ++r) {
            for (const QByteArray &campo : righe.at(r)) {
                virgole += numeroCon(campo, ',') ? 1 : 0;
                punti += numeroCon(campo, '.') ? 1 : 0;
            }
        }
        // The mark that more fields use wins. On a tie, including no numbers at all, ';' files get
        // ',' and the others '.'.
        if (virgole != punti)
            d.decimale = virgole > punti ? ',' : '.';
        else
            d.decimale = d.separatore == ';' ? ',' : '.';
    }

    if (scelta.crlf) {
        d.crlf = *scelta.crlf;
    } else {
        const qsizetype a = inizio.indexOf('\n');
        // Only the first line end is looked at. A sample with no newline, or one that starts with
        // it, counts as LF.
        d.crlf = a > 0 && inizio[a - 1] == '\r';
    }
    return d;
}

} // namespace batch
