// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileprofilo.h"

#include "cp1252.h"
#include "lettorecsv.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace profilo {

namespace {

// The profile stays empty and disco stays false, since the content was refused and the disk did
// not fail.
LetturaProfilo rifiuto(const QString &errore, int riga = 0)
{
    LetturaProfilo l;
    l.errore = errore;
    l.riga = riga;
    return l;
}

// UTF-8 (a BOM allowed), else Windows-1252 as older spreadsheets write it.
QString decodifica(QByteArrayView byte)
{
    if (byte.startsWith("\xEF\xBB\xBF"))
        byte = byte.sliced(3);
    // The whole buffer is decoded in one stateless pass; a single invalid sequence sets hasError,
    // and then all the bytes, BOM already dropped, are decoded again as Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString testo = utf8(byte);
    if (!utf8.hasError())
        return testo;
    return cp1252::decodifica(byte);
}

// CR LF is replaced first so it makes one break, not two. A final line end leaves no empty last
// entry, but inner blank lines stay, so an index plus 1 is the file's line.
QStringList righe(const QString &testo)
{
    QString t = testo;
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\r', u'\n');
    QStringList r = t.split(u'\n');
    if (!r.isEmpty() && r.last().isEmpty())
        r.removeLast();
    return r;
}

QString cita(const QString &testo)
{
    // At most 40 characters of the value, with an ellipsis when cut, so a long bad cell does not
    // flood the message.
    QString t = testo.left(40);
    if (testo.size() > 40)
        t += u'…';
    return u"«"_s + t + u"»"_s;
}

// A number written with a decimal comma or point, no grouping.
std::optional<double> numero(QString testo)
{
    testo = testo.trimmed();
    // Both marks together would be a grouped number such as 1.234,5, refused rather than guessed.
    if (testo.contains(u',') && testo.contains(u'.'))
        return std::nullopt;
    testo.replace(u',', u'.');
    bool ok = false;
    // The C locale reads only the point; text that parses to an infinity or NaN is refused too.
    const double v = QLocale::c().toDouble(testo, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}


enum class Campo { Spessore, Vs, Gamma, Smorzamento, Litologia, Vp, Nessuno };

Campo campoDaNome(QString nome)
{
    // A header cell such as "Spessore (m)" becomes "spessore" and "Vs [m/s]" becomes "vs": lower
    // case, cut at the first bracket of either kind, spaces to underscores. An unknown name gives
    // Nessuno, whose column is skipped.
    nome = nome.trimmed().toLower();
    for (const QChar fine : {u'(', u'['}) {
        const qsizetype i = nome.indexOf(fine);
        if (i >= 0)
            nome.truncate(i);
    }
    nome = nome.trimmed();
    nome.replace(u' ', u'_');
    static const QList<std::pair<QStringList, Campo>> nomi{
        {{u"spessore"_s, u"thickness"_s, u"h"_s, u"spessore_m"_s, u"thickness_m"_s}, Campo::Spessore},
        {{u"vs"_s, u"vs_m/s"_s}, Campo::Vs},
        {{u"gamma"_s, u"γ"_s, u"peso_di_volume"_s, u"peso_volume"_s, u"unit_weight"_s}, Campo::Gamma},
        {{u"smorzamento"_s, u"damping"_s, u"xi"_s, u"ξ"_s}, Campo::Smorzamento},
        {{u"litologia"_s, u"lithology"_s}, Campo::Litologia},
        {{u"vp"_s}, Campo::Vp},
    };
    for (const auto &[alias, campo] : nomi) {
        if (alias.contains(nome))
            return campo;
    }
    return Campo::Nessuno;
}

QString nomeCampo(Campo c)
{
    // Each name is the first alias of its field in campoDaNome; Nessuno gives an empty string.
    switch (c) {
    case Campo::Spessore:
        return u"spessore"_s;
    case Campo::Vs:
        return u"vs"_s;
    case Campo::Gamma:
        return u"gamma"_s;
    case Campo::Smorzamento:
        return u"smorzamento"_s;
    case Campo::Litologia:
        return u"litologia"_s;
    case Campo::Vp:
        return u"vp"_s;
    case Campo::Nessuno:
        break;
    }
    return {};
}

// The profile read must also be one the program can compute: its first fault, at the file's line.
LetturaProfilo controllata(LetturaProfilo l, const QList<int> &righeStrati)
{
    // Only the first fault is shown. Its riga indexes the layers as read, half-space last, and is
    // mapped through righeStrati to the file line; a negative one is a fault of the whole profile,
    // with no line.
    const QList<Difetto> d = difetti(l.profilo);
    if (d.isEmpty())
        return l;
    const Difetto &primo = d.first();
    if (primo.riga < 0)
        return rifiuto(primo.testo + u"."_s);
    const int riga = righeStrati.value(primo.riga);
    return rifiuto(u"Riga %1: %2."_s.arg(riga).arg(primo.testo), riga);
}

} // namespace

QString scriviNumero(double v, QChar decimale)
{
    // FloatingPointShortest gives the fewest digits that read back to the same double, so 0.1
    // stays 0.1; 'g' turns to exponent form for very large or small values.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    QString t = c.toString(v, 'g', QLocale::FloatingPointShortest);
    if (decimale != u'.')
        t.replace(u'.', decimale);
    return t;
}

LetturaProfilo leggiCsv(QByteArrayView contenuto)
{
    if (contenuto.size() > dimensioneMassimaFile)
        return rifiuto(u"Il file è troppo grande per un profilo (più di 1 MB)."_s);
    // Blank lines before the header are no header: the shared reader starts after them.
    int saltate = 0;
    qsizetype inizio = 0;
    // Lines that are empty or only whitespace are counted in saltate, so reported lines still
    // count from the file's start. A CR LF is one line end; the loop stops at the first line with
    // content or at a last line with no end.
    for (;;) {
        qsizetype fine = inizio;
        while (fine < contenuto.size() && contenuto[fine] != '\n' && contenuto[fine] != '\r')
            ++fine;
        if (fine >= contenuto.size() || !QByteArrayView(contenuto.sliced(inizio, fine - inizio)).trimmed().isEmpty())
            break;
        fine += (contenuto[fine] == '\r' && fine + 1 < contenuto.size() && contenuto[fine + 1] == '\n') ? 2 : 1;
        inizio = fine;
        ++saltate;
    }
    // Content that is all blank, including a blank last line the loop stopped at, is an empty
    // file.
    if (QByteArrayView(contenuto.sliced(inizio)).trimmed().isEmpty())
        return rifiuto(u"Il file è vuoto."_s);
    QByteArray copia = contenuto.sliced(inizio).toByteArray();
    // Old spreadsheets end lines with CR alone, which the shared reader does not take for an end.
    if (!copia.contains('\n'))
        copia.replace('\r', '\n');
    QBuffer buffer(&copia);
    buffer.open(QIODevice::ReadOnly);
    const batch::TabellaCsv tabella = batch::leggiTabellaCsv(buffer);
    if (!tabella.ok())
        return rifiuto(tabella.errore + u"."_s);
    const int intestazione = static_cast<int>(tabella.rigaIntestazione) + saltate - 1; // from 0
    QList<Campo> colonne;
    for (const QString &nome : tabella.intestazione) {
        const Campo c = campoDaNome(nome);
        // Unknown columns may repeat; a known field named twice, even through two aliases such as
        // spessore and h, is refused.
        if (c != Campo::Nessuno && colonne.contains(c))
            return rifiuto(u"Riga %1: la colonna «%2» compare due volte."_s.arg(intestazione + 1).arg(nomeCampo(c)),
                           intestazione + 1);
        colonne.append(c);
    }
    // Only thickness and Vs are required; any other field without a column keeps what a default
    // Strato holds.
    for (const Campo c : {Campo::Spessore, Campo::Vs}) {
        if (!colonne.contains(c))
            return rifiuto(u"Riga %1: manca la colonna «%2» nell'intestazione."_s.arg(intestazione + 1).arg(nomeCampo(c)),
                           intestazione + 1);
    }
    // A row the reader set aside stops the reading at its line, in file order with the others.
    const qint64 primaScartata = tabella.scartate.isEmpty() ? -1 : tabella.scartate.first().riga + saltate;
    auto scartata = [&]() {
        const int riga = static_cast<int>(primaScartata);
        return rifiuto(u"Riga %1: %2."_s.arg(riga).arg(tabella.scartate.first().motivo), riga);
    };

    LetturaProfilo l;
    QList<Strato> strati;
    QList<int> righeStrati;
    QList<bool> spessoreVuoto;
    for (qsizetype i = 0; i < tabella.righe.size(); ++i) {
        const int numeroRiga = static_cast<int>(tabella.numeriRighe.at(i)) + saltate;
        if (primaScartata >= 0 && primaScartata < numeroRiga)
            return scartata();
        const QStringList &valori = tabella.righe.at(i);
        // Checked before appending, so at most stratiMassimi rows, the half-space included, are
        // taken.
        if (strati.size() >= stratiMassimi)
            return rifiuto(u"Riga %1: più di %2 strati."_s.arg(numeroRiga).arg(stratiMassimi), numeroRiga);
        Strato s;
        // vuoto follows only the thickness: it stays true when that cell is empty, which only the
        // half-space row may be.
        bool vuoto = true;
        for (int k = 0; k < colonne.size(); ++k) {
            // A row shorter than the header yields empty strings for its missing cells.
            const QString valore = valori.value(k).trimmed();
            const Campo c = colonne.at(k);
            if (c == Campo::Nessuno)
                continue;
            if (c == Campo::Litologia) {
                s.litologia = valore;
                continue;
            }
            // An empty numeric cell keeps the default, except Vs, which every row needs.
            if (valore.isEmpty()) {
                if (c == Campo::Vs)
                    return rifiuto(u"Riga %1: manca il valore di «vs»."_s.arg(numeroRiga), numeroRiga);
                continue;
            }
            const auto v = numero(valore);
            if (!v)
                return rifiuto(u"Riga %1, colonna «%2»: %3 non è un numero."_s.arg(numeroRiga).arg(nomeCampo(c), cita(valore)),
                               numeroRiga);
            switch (c) {
            case Campo::Spessore:
                s.spessore = *v;
                vuoto = false;
                break;
            case Campo::Vs:
                s.vs = *v;
                break;
            case Campo::Gamma:
                s.gamma = *v;
                break;
            case Campo::Smorzamento:
                s.smorzamento = *v;
                break;
            case Campo::Vp:
                s.vp = *v;
                break;
            case Campo::Litologia:
            case Campo::Nessuno:
                break;
            }
        }
        strati.append(s);
        righeStrati.append(numeroRiga);
        spessoreVuoto.append(vuoto);
    }
    // A set-aside row after the last data row is reported only after all rows parsed without
    // fault.
    if (primaScartata >= 0)
        return scartata();
    if (strati.isEmpty())
        return rifiuto(u"Il file non ha righe di strati dopo l'intestazione."_s);
    // The last row is the half-space; every row before it must have a thickness.
    const Strato ultimo = strati.takeLast();
    const int rigaUltimo = righeStrati.last();
    if (!spessoreVuoto.last() && ultimo.spessore != 0.0)
        return rifiuto(u"Riga %1: l'ultima riga è il semispazio e deve avere spessore 0 o vuoto."_s.arg(rigaUltimo), rigaUltimo);
    for (int i = 0; i < strati.size(); ++i) {
        if (spessoreVuoto.at(i))
            return rifiuto(u"Riga %1: manca lo spessore; solo l'ultima riga (il semispazio) ne è priva."_s.arg(righeStrati.at(i)),
                           righeStrati.at(i));
    }
    l.profilo.strati = strati;
    l.profilo.semispazio = ultimo;
    // An empty thickness left the default in place; the half-space is set to 0 either way.
    l.profilo.semispazio.spessore = 0.0;
    return controllata(l, righeStrati);
}

QByteArray scriviCsv(const Profilo &p, char separatore)
{
    const QChar sep = QLatin1Char(separatore);
    // The decimal mark is chosen so as not to clash with the separator: ',' gets '.', any other
    // separator gets ','.
    const QChar decimale = separatore == ',' ? u'.' : u',';
    // A vp column is written only when some layer or the half-space has a Vp, and then left empty
    // where one has none.
    bool conVp = p.semispazio.vp.has_value();
    for (const Strato &s : p.strati)
        conVp = conVp || s.vp.has_value();
    QStringList testa{u"spessore"_s, u"vs"_s, u"gamma"_s, u"smorzamento"_s, u"litologia"_s};
    if (conVp)
        testa.append(u"vp"_s);
    QString testo = testa.join(sep) + u'\n';
    auto testoCampo = [&](const QString &t) -> QString {
        // Only the lithology is text that can hold the separator or a quote; such a field is
        // quoted with inner quotes doubled, so a"b becomes "a""b".
        if (!t.contains(sep) && !t.contains(u'"'))
            return t;
        QString q = t;
        q.replace(u"\""_s, u"\"\""_s);
        return u"\""_s + q + u"\""_s;
    };
    const int n = static_cast<int>(p.strati.size());
    for (int i = 0; i <= n; ++i) {
        const bool semispazio = i == n;
        const Strato &s = semispazio ? p.semispazio : p.strati.at(i);
        // The half-space's thickness is written as 0 whatever it holds.
        QStringList riga{semispazio ? u"0"_s : scriviNumero(s.spessore, decimale), scriviNumero(s.vs, decimale),
                         scriviNumero(s.gamma, decimale), scriviNumero(s.smorzamento, decimale), testoCampo(s.litologia)};
        if (conVp)
            riga.append(s.vp ? scriviNumero(*s.vp, decimale) : QString());
        testo += riga.join(sep) + u'\n';
    }
    return testo.toUtf8();
}

LetturaProfilo leggiModello(QByteArrayView contenuto)
{
    if (contenuto.size() > dimensioneMassimaFile)
        return rifiuto(u"Il file è troppo grande per un profilo (più di 1 MB)."_s);
    const QStringList r = righe(decodifica(contenuto));
    int i = 0;
    while (i < r.size() && r.at(i).trimmed().isEmpty())
        ++i;
    if (i == r.size())
        return rifiuto(u"Il file è vuoto."_s);
    bool ok = false;
    // The count includes the half-space, so 2 is the least: one layer over it.
    const int numero = r.at(i).trimmed().toInt(&ok);
    if (!ok || numero < 2 || numero > stratiMassimi + 1)
        return rifiuto(u"Riga %1: la prima riga deve dare il numero di strati, semispazio compreso (da 2 a %2), non %3."_s
                           .arg(i + 1)
                           .arg(stratiMassimi + 1)
                           .arg(cita(r.at(i).trimmed())),
                       i + 1);
    LetturaProfilo l;
    QList<int> righeStrati;
    QList<Strato> strati;
    // Blank lines are skipped yet still counted, since i indexes the file's lines.
    for (++i; i < r.size(); ++i) {
        const QString riga = r.at(i).trimmed();
        if (riga.isEmpty())
            continue;
        const int numeroRiga = i + 1;
        // A row beyond the announced count is refused before it is parsed.
        if (strati.size() == numero)
            return rifiuto(u"Riga %1: il file annuncia %2 strati ma ne contiene di più."_s.arg(numeroRiga).arg(numero), numeroRiga);
        // Fields split on any run of whitespace; only the point is read as a decimal mark here.
        const QStringList valori = riga.split(QRegularExpression(u"\\s+"_s));
        if (valori.size() != 4)
            return rifiuto(u"Riga %1: attesi 4 valori (spessore Vp Vs densità), trovati %2."_s.arg(numeroRiga).arg(valori.size()),
                           numeroRiga);
        double v[4];
        for (int k = 0; k < 4; ++k) {
            bool letto = false;
            v[k] = QLocale::c().toDouble(valori.at(k), &letto);
            if (!letto || !std::isfinite(v[k]))
                return rifiuto(u"Riga %1: %2 non è un numero."_s.arg(numeroRiga).arg(cita(valori.at(k))), numeroRiga);
        }
        // Only the density is bounded here; thickness and velocities are left to controllata.
        if (!(v[3] > 0.0))
            return rifiuto(u"Riga %1: la densità deve essere un numero maggiore di 0."_s.arg(numeroRiga), numeroRiga);
        Strato s;
        s.spessore = v[0];
        s.vp = v[1];
        s.vs = v[2];
        // Density in kg/m³ to γ: with gravita 9.81, 1800 gives 17.658.
        s.gamma = v[3] * gravita / 1000.0;
        strati.append(s);
        righeStrati.append(numeroRiga);
    }
    if (strati.size() < numero)
        return rifiuto(u"Il file annuncia %1 strati ma ne contiene %2."_s.arg(numero).arg(strati.size()));
    // Unlike the CSV reader, the half-space's thickness must be exactly 0; an empty one cannot
    // occur here.
    if (strati.last().spessore != 0.0)
        return rifiuto(u"Riga %1: l'ultimo strato è il semispazio e deve avere spessore 0."_s.arg(righeStrati.last()),
                       righeStrati.last());
    l.profilo.semispazio = strati.takeLast();
    l.profilo.strati = strati;
    return controllata(l, righeStrati);
}

QByteArray scriviModello(const Profilo &p)
{
    // The first line counts the half-space too, as leggiModello expects.
    QString testo = QString::number(p.strati.size() + 1) + u'\n';
    const int n = static_cast<int>(p.strati.size());
    for (int i = 0; i <= n; ++i) {
        const bool semispazio = i == n;
        const Strato &s = semispazio ? p.semispazio : p.strati.at(i);
        // Ten digits: a density typed in kg/m³ comes back as typed after its trip through γ.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        const QString densita = c.toString(s.gamma * 1000.0 / gravita, 'g', 10);
        // Thickness, Vp and Vs are written shortest with a point; the half-space's thickness is a
        // literal 0.
        testo += QStringList{semispazio ? u"0"_s : scriviNumero(s.spessore), scriviNumero(s.vp.value_or(2.0 * s.vs)),
                             scriviNumero(s.vs), densita}
                     .join(u' ')
                 + u'\n';
    }
    return testo.toUtf8();
}

LetturaProfilo leggiFile(const QString &percorso)
{
    QFile file(percorso);
    LetturaProfilo guasto;
    // Only these two disk failures set disco; a refusal from a parser comes back with disco false.
    guasto.disco = true;
    if (!file.open(QIODevice::ReadOnly)) {
        guasto.errore = u"Impossibile aprire il file %1: %2."_s.arg(QFileInfo(percorso).fileName(), file.errorString());
        return guasto;
    }
    // At most one byte past the limit is read: enough for the parsers' size check to refuse a
    // larger file without loading it whole.
    const QByteArray contenuto = file.read(dimensioneMassimaFile + 1);
    if (file.error() != QFileDevice::NoError) {
        guasto.errore = u"Errore di lettura del file %1: %2."_s.arg(QFileInfo(percorso).fileName(), file.errorString());
        return guasto;
    }
    if (QFileInfo(percorso).suffix().compare(u"csv"_s, Qt::CaseInsensitive) == 0)
        return leggiCsv(contenuto);
    return leggiModello(contenuto);
}

std::optional<QString> salvaFile(const QString &percorso, const Profilo &p)
{
    // Chosen by suffix as leggiFile does, so a saved file reads back in the same format; CSV is
    // written with ';' and a decimal comma.
    const bool csv = QFileInfo(percorso).suffix().compare(u"csv"_s, Qt::CaseInsensitive) == 0;
    const QByteArray contenuto = csv ? scriviCsv(p) : scriviModello(p);
    QSaveFile file(percorso);
    // QSaveFile writes a temporary file and replaces the target only on commit, so any failure, a
    // short write included, leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(contenuto) != contenuto.size() || !file.commit())
        return u"Impossibile scrivere il file %1: %2."_s.arg(QFileInfo(percorso).fileName(), file.errorString());
    return std::nullopt;
}

} // namespace profilo
