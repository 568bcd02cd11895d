// SPDX-License-Identifier: GPL-3.0-or-later
// The two text formats: SESAME ASCII (SAF) and plain columns.
#include "comuni.h"
#include "lettoriregistrazioni.h"
#include "lettorihv.h"

#include <QDate>
#include <QTime>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A line without its terminator. numero 0 marks a complaint not tied to a line, such as a UTF-16
// file; erroreRiga then omits the quote and the number.
struct Riga
{
    QByteArrayView testo;
    int numero = 0; // 1-based
};

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

// A finite number written with '.' (or, when `virgola`, ',') as decimal separator, the whole
// field and nothing else: no letters, so no "nan" or "inf" either.
bool leggiNumero(QByteArrayView campo, double &valore, bool virgola = false)
{
    // At most 64 characters are accepted, which is what the fixed copy buffer holds.
    campo = ripulita(campo);
    if (campo.isEmpty() || campo.size() > 64)
        return false;
    std::array<char, 64> copia{};
    qsizetype n = 0;
    for (char c : campo) {
        if (c == ',' && virgola)
            c = '.';
        // Only digits, sign, point and e/E pass, so words such as "nan", "inf" or "1.5s" are
        // refused before parsing.
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
        copia[static_cast<size_t>(n++)] = c;
    }
    const char *inizio = copia.data();
    const char *fine = copia.data() + n;
    // from_chars does not take a leading '+', so one is skipped. A field that is empty after it,
    // or starts with an exponent like "e5", is refused.
    if (*inizio == '+')
        ++inizio;
    if (inizio == fine || *inizio == 'e' || *inizio == 'E')
        return false;
    const auto [resto, errore] = std::from_chars(inizio, fine, valore, std::chars_format::general);
    // The whole field must be consumed: "1.5.2" stops at the second point, leaves ".2" and fails.
    return errore == std::errc() && resto == fine && std::isfinite(valore);
}

bool campione(QByteArrayView campo, float &valore, bool virgola = false)
{
    double v = 0.0;
    // Values beyond the float range are refused rather than turned into infinity by the cast.
    if (!leggiNumero(campo, v, virgola) || std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    valore = static_cast<float>(v);
    return true;
}

// Splits on runs of blanks and tabs; at most `massimo` + 1 fields are kept.
template<size_t N>
int dividiSpazi(QByteArrayView riga, std::array<QByteArrayView, N> &campi)
{
    // Fields are views into `riga`. With N = 3, "1 2 3" returns 3. "1 2 3 4" returns 4 as soon as
    // the fourth field starts, without storing it.
    int n = 0;
    qsizetype i = 0;
    while (i < riga.size()) {
        while (i < riga.size() && blank(riga.at(i)))
            ++i;
        if (i == riga.size())
            break;
        const qsizetype inizio = i;
        while (i < riga.size() && !blank(riga.at(i)))
            ++i;
        if (n == static_cast<int>(N))
            return n + 1; // too many: the caller refuses the row
        campi[static_cast<size_t>(n++)] = riga.sliced(inizio, i - inizio);
    }
    return n;
}

// One trailing separator is dropped, so "1;2;3;" gives three fields. Empty fields are kept: "1;;3"
// gives three fields with an empty middle one, which campione then refuses.
template<size_t N>
int dividi(QByteArrayView riga, char separatore, std::array<QByteArrayView, N> &campi)
{
    riga = ripulita(riga);
    if (!riga.isEmpty() && riga.back() == separatore)
        riga.chop(1);
    int n = 0;
    qsizetype inizio = 0;
    for (;;) {
        const qsizetype fine = riga.indexOf(separatore, inizio);
        // The check comes before the store, so a line with more than N fields returns N + 1
        // without writing past the array.
        if (n == static_cast<int>(N))
            return n + 1;
        campi[static_cast<size_t>(n++)] = ripulita(riga.sliced(inizio, (fine < 0 ? riga.size() : fine) - inizio));
        if (fine < 0)
            break;
        inizio = fine + 1;
    }
    return n;
}

// Calls `f` for every line; a line too long or holding a control character ends the reading.
template<typename Errore, typename F>
bool perOgniRiga(QByteArrayView contenuto, qsizetype lunghezzaMassima, Errore &&errore, F &&f)
{
    // A UTF-16 byte order mark in either order is refused with Riga{}, numero 0, since no line has
    // been read yet.
    if (contenuto.startsWith("\xFF\xFE") || contenuto.startsWith("\xFE\xFF"))
        return errore(u"il file è in codifica UTF-16; serve un file di testo semplice (UTF-8 o ANSI)"_s, Riga{});
    // A UTF-8 byte order mark is skipped so it does not end up in the first line.
    if (contenuto.startsWith("\xEF\xBB\xBF"))
        contenuto = contenuto.sliced(3);
    int numero = 0;
    qsizetype i = 0;
    const qsizetype n = contenuto.size();
    while (i < n) {
        ++numero;
        const qsizetype inizio = i;
        while (i < n && contenuto.at(i) != '\n' && contenuto.at(i) != '\r')
            ++i;
        Riga riga{contenuto.sliced(inizio, i - inizio), numero};
        if (i < n)
            i += (contenuto.at(i) == '\r' && i + 1 < n && contenuto.at(i + 1) == '\n') ? 2 : 1;
        // The line is cut to the maximum before it is quoted, so the error message stays bounded.
        if (riga.testo.size() > lunghezzaMassima) {
            riga.testo = riga.testo.first(lunghezzaMassima);
            return errore(u"riga troppo lunga"_s, riga);
        }
        for (char c : riga.testo) {
            const auto u = static_cast<unsigned char>(c);
            // Tab is the only control character allowed; bytes 0x80 and above pass, so UTF-8 or
            // ANSI text gets through.
            if ((u < 0x20 && c != '\t') || u == 0x7F)
                return errore(u"carattere di controllo: il file non è di testo"_s, riga);
        }
        // The callback returns false once it has reported an error, and that stops the reading at
        // that line.
        if (!f(riga))
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString LettoreSaf::nome() const
{
    return u"SESAME ASCII"_s;
}

bool LettoreSaf::leggi(QByteArrayView contenuto, std::vector<CanaleLetto> &out)
{
    // numero 0 gives the bare message; otherwise the message carries the quoted line and its
    // number.
    const auto erroreRiga = [this](const QString &motivo, const Riga &riga) {
        if (riga.numero == 0)
            return errore(motivo);
        return errore(u"%1 («%2»)"_s.arg(motivo, citazioneSicura(riga.testo)), riga.numero);
    };
    // Header values stay empty until their key is met; the "####" line checks that SAMP_FREQ, NDAT
    // and all three CHn_ID are present.
    std::optional<double> frequenza;
    std::optional<qint64> ndat;
    std::array<std::optional<QString>, 3> id;
    std::optional<qint64> inizioUs;
    bool dati = false;
    qint64 righe = 0;
    int ultima = 0;
    std::array<std::vector<float>, 3> colonne;
    std::array<QByteArrayView, 3> campi;

    // Key names are compared upper-cased, so "samp_freq" is accepted. Keys not listed here are
    // ignored, and a repeated key overwrites the earlier one.
    const auto chiave = [&](const Riga &riga, QByteArrayView nome, QByteArrayView valore) -> bool {
        const QString k = QString::fromLatin1(nome).toUpper();
        if (k == u"SAMP_FREQ"_s) {
            double f = 0.0;
            if (!leggiNumero(valore, f))
                return erroreRiga(u"SAMP_FREQ non è un numero"_s, riga);
            if (f <= 0.0)
                return erroreRiga(u"la frequenza di campionamento non è positiva"_s, riga);
            if (f > frequenzaMassima)
                return erroreRiga(u"la frequenza di campionamento supera %1 Hz"_s.arg(frequenzaMassima), riga);
            frequenza = f;
        } else if (k == u"NDAT"_s) {
            double n = 0.0;
            // Scientific notation is accepted as long as the value is whole: "1e3" gives 1000,
            // while "2.5" or "0" is refused.
            if (!leggiNumero(valore, n) || n != std::floor(n) || n < 1)
                return erroreRiga(u"NDAT non è un numero intero positivo"_s, riga);
            if (n > static_cast<double>(campioniMassimi))
                return erroreRiga(u"NDAT supera %1 campioni (48 ore a 1000 campioni al secondo)"_s.arg(campioniMassimi), riga);
            ndat = static_cast<qint64>(n);
            for (auto &c : colonne)
                c.reserve(static_cast<size_t>(std::min<qint64>(*ndat, contenuto.size() / 6 + 1)));
        } else if (k.size() == 6 && k.startsWith(u"CH"_s) && k.endsWith(u"_ID"_s) && k.at(2) >= u'0' && k.at(2) <= u'2') {
            const QString codice = citazioneSicura(valore, 20);
            if (codice.isEmpty())
                return erroreRiga(u"il nome del canale è vuoto"_s, riga);
            id[static_cast<size_t>(k.at(2).unicode() - '0')] = codice;
        } else if (k == u"START_TIME"_s) {
            std::array<QByteArrayView, 6> t;
            double v[6] = {};
            // Exactly six blank-separated numbers are required; only the seconds may carry a
            // fraction.
            bool ok = dividiSpazi(valore, t) == 6;
            for (size_t i = 0; i < 6 && ok; ++i)
                ok = leggiNumero(t[i], v[i]);
            const auto intero = [](double x) { return x == std::floor(x); };
            ok = ok && intero(v[0]) && intero(v[1]) && intero(v[2]) && intero(v[3]) && intero(v[4])
              && v[0] >= 1900 && v[0] <= 2200 && v[5] >= 0.0 && v[5] < 61.0;
            // QDate checks month and day together, so 2023 02 29 is refused here.
            const QDate giorno = ok ? QDate(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])) : QDate();
            ok = ok && giorno.isValid() && v[3] >= 0 && v[3] <= 23 && v[4] >= 0 && v[4] <= 59;
            if (!ok)
                return erroreRiga(u"START_TIME non è nella forma «AAAA MM GG hh mm ss.sss»"_s, riga);
            const qint64 secondi = QDate(1970, 1, 1).daysTo(giorno) * 86400 + static_cast<qint64>(v[3]) * 3600
                                 + static_cast<qint64>(v[4]) * 60;
            // Example: "2024 02 01 10 30 15.25" gives the seconds for 10:30 on that day, plus
            // 15,250,000 µs rounded from the fraction.
            inizioUs = secondi * 1'000'000 + static_cast<qint64>(std::llround(v[5] * 1e6));
        }
        return true;
    };

    const bool letto = perOgniRiga(contenuto, lunghezzaMassimaRiga, erroreRiga, [&](const Riga &riga) {
        ultima = riga.numero;
        const QByteArrayView testo = ripulita(riga.testo);
        if (riga.numero == 1) {
            if (!QLatin1StringView(testo).startsWith("SESAME ASCII data format"_L1, Qt::CaseInsensitive))
                return erroreRiga(u"la prima riga non è «SESAME ASCII data format (saf) v. 1»"_s, riga);
            return true;
        }
        if (testo.isEmpty())
            return true;
        if (!dati) {
            // The "####" line closes the header. Every later non-blank line is read as a row of
            // exactly three samples.
            if (testo.startsWith("####")) {
                if (!frequenza)
                    return errore(u"manca la chiave SAMP_FREQ nell'intestazione"_s);
                if (!ndat)
                    return errore(u"manca la chiave NDAT nell'intestazione"_s);
                for (int c = 0; c < 3; ++c) {
                    if (!id[static_cast<size_t>(c)])
                        return errore(u"manca la chiave CH%1_ID nell'intestazione"_s.arg(c));
                }
                dati = true;
                return true;
            }
            // Other header lines starting with '#' are comments.
            if (testo.front() == '#')
                return true;
            const qsizetype uguale = testo.indexOf('=');
            // A header line without '=' gives −1 and one starting with '=' gives 0; both lack a
            // key and are refused.
            if (uguale <= 0)
                return erroreRiga(u"riga d'intestazione senza «CHIAVE = valore»"_s, riga);
            return chiave(riga, ripulita(testo.first(uguale)), ripulita(testo.sliced(uguale + 1)));
        }
        const int n = dividiSpazi(testo, campi);
        if (n != 3)
            return erroreRiga(u"servono 3 valori per riga, ce ne sono %1"_s.arg(n), riga);
        // An extra row is refused as soon as it appears, so the columns never hold more than NDAT
        // values.
        if (righe == *ndat)
            return erroreRiga(u"più righe di dati dei %1 campioni dichiarati da NDAT"_s.arg(*ndat), riga);
        for (size_t c = 0; c < 3; ++c) {
            float v = 0.0f;
            if (!campione(campi[c], v))
                return erroreRiga(u"numero non leggibile"_s, riga);
            colonne[c].push_back(v);
        }
        ++righe;
        return true;
    });
    if (!letto)
        return false;
    // Reaching the end of the file still in the header means the "####" line never came.
    if (!dati)
        return errore(u"manca la riga «####» che chiude l'intestazione"_s, ultima);
    if (righe != *ndat)
        return errore(u"il file è troncato: NDAT dichiara %1 campioni, le righe di dati sono %2"_s.arg(*ndat).arg(righe), ultima);

    // Channels follow the CH0, CH1, CH2 order; componente is not set here, only the names from the
    // header.
    std::vector<CanaleLetto> canali(3);
    for (size_t c = 0; c < 3; ++c) {
        CanaleLetto &canale = canali[c];
        canale.canale.codice = *id[c];
        canale.canale.frequenza = *frequenza;
        canale.canale.campioni = righe;
        if (inizioUs) {
            canale.inizioUs = *inizioUs;
            canale.canale.inizio = registrazioni::daMicrosecondi(*inizioUs);
        }
        canale.campioni = std::move(colonne[c]);
    }
    // `out` is replaced, not appended to as in the SAC reader.
    out = std::move(canali);
    return true;
}

// ---------------------------------------------------------------------------------------------

QString LettoreTestoRegistrazione::nome() const
{
    return u"testo a colonne"_s;
}

bool LettoreTestoRegistrazione::leggi(QByteArrayView contenuto, std::vector<CanaleLetto> &out)
{
    const auto erroreRiga = [this](const QString &motivo, const Riga &riga) {
        if (riga.numero == 0)
            return errore(motivo);
        return errore(u"%1 («%2»)"_s.arg(motivo, citazioneSicura(riga.testo)), riga.numero);
    };
    // The columns can be listed before the rate is typed.
    const bool senzaFrequenza = m_soloIntestazioni && m_frequenza == 0.0;
    // A rate of 0 is tolerated only for a header-only read; the channels then carry frequency 0.
    if (!senzaFrequenza && (!std::isfinite(m_frequenza) || m_frequenza <= 0.0))
        return errore(u"un file di testo non dice la frequenza di campionamento: va indicata"_s);
    if (m_frequenza > frequenzaMassima)
        return errore(u"la frequenza di campionamento supera %1 Hz"_s.arg(frequenzaMassima));
    // NUL bytes mean binary, unless the file starts with a UTF-16 mark, which perOgniRiga then
    // refuses with its own message.
    const bool utf16 = contenuto.startsWith("\xFF\xFE") || contenuto.startsWith("\xFE\xFF");
    if (!utf16 && contenuto.contains('\0'))
        return errore(u"il file è binario, non di testo"_s);

    enum class Separatore { Spazi, PuntoEVirgola, Tab, Virgola };
    std::optional<Separatore> separatore;
    std::array<QString, 3> nomi{u"Z"_s, u"N"_s, u"E"_s};
    bool intestazione = false;
    qint64 righe = 0;
    int ultima = 0;
    std::array<std::vector<float>, 3> colonne;
    std::array<QByteArrayView, 3> campi;
    // One estimate per line, capped at the sample limit, so the reserve never exceeds what a valid
    // file could fill.
    const auto stima = static_cast<size_t>(std::min<qint64>(contenuto.count('\n') + 1, campioniMassimi));
    for (auto &c : colonne)
        c.reserve(stima);

    // Order of precedence: ';' first, then tab, then ','. For example, "1.5,2.3,0.1" has one
    // blank-separated field and so uses the comma; "1,5 2,3 0,1" has three and uses blanks.
    const auto scegli = [](QByteArrayView riga) {
        if (riga.contains(';'))
            return Separatore::PuntoEVirgola;
        if (riga.contains('\t'))
            return Separatore::Tab;
        if (riga.contains(',')) {
            // "1,5 2,3 0,1" is blank separated with decimal commas; "1.5,2.3,0.1" comma separated.
            std::array<QByteArrayView, 3> prova;
            return dividiSpazi(riga, prova) >= 2 ? Separatore::Spazi : Separatore::Virgola;
        }
        return Separatore::Spazi;
    };
    const auto dividiCon = [&](Separatore s, QByteArrayView riga) {
        switch (s) {
        case Separatore::PuntoEVirgola: return dividi(riga, ';', campi);
        case Separatore::Tab: return dividi(riga, '\t', campi);
        case Separatore::Virgola: return dividi(riga, ',', campi);
        case Separatore::Spazi: break;
        }
        return dividiSpazi(riga, campi);
    };

    const bool letto = perOgniRiga(contenuto, lunghezzaMassimaRiga, erroreRiga, [&](const Riga &riga) {
        ultima = riga.numero;
        const QByteArrayView testo = ripulita(riga.testo);
        if (testo.isEmpty() || testo.front() == '#')
            return true;
        // Each line picks its own separator until the first accepted row, header or data; after
        // that the choice is fixed for the rest of the file.
        const Separatore s = separatore ? *separatore : scegli(testo);
        // The decimal comma is allowed for every separator except the comma itself.
        const bool virgolaDecimale = s != Separatore::Virgola;
        const int n = dividiCon(s, testo);
        if (n != 3)
            return erroreRiga(u"servono 3 colonne (Z, N, E), ce ne sono %1"_s.arg(n), riga);
        std::array<float, 3> valori{};
        bool numerica = true;
        for (size_t c = 0; c < 3 && numerica; ++c)
            numerica = campione(campi[c], valori[c], virgolaDecimale);
        if (!numerica) {
            // Only a non-numeric row that comes before any data is taken as the header, and only
            // once; every later non-numeric row is refused.
            if (righe == 0 && !intestazione) {
                // The column names.
                intestazione = true;
                for (size_t c = 0; c < 3; ++c) {
                    QByteArrayView nome = campi[c];
                    // Surrounding double quotes are stripped: "\"HHZ\"" becomes HHZ.
                    if (nome.size() >= 2 && nome.front() == '"' && nome.back() == '"')
                        nome = nome.sliced(1, nome.size() - 2);
                    nomi[c] = citazioneSicura(ripulita(nome), 20);
                }
                separatore = s;
                return true;
            }
            return erroreRiga(u"numero non leggibile"_s, riga);
        }
        // The check runs before the store, so the columns stop at exactly campioniMassimi rows.
        if (righe == campioniMassimi)
            return erroreRiga(u"il file supera %1 campioni (48 ore a 1000 campioni al secondo)"_s.arg(campioniMassimi), riga);
        separatore = s;
        for (size_t c = 0; c < 3; ++c)
            colonne[c].push_back(valori[c]);
        ++righe;
        return true;
    });
    if (!letto)
        return false;
    if (righe == 0)
        return errore(u"nessuna riga di dati"_s, ultima);

    std::vector<CanaleLetto> canali(3);
    for (size_t c = 0; c < 3; ++c) {
        canali[c].canale.codice = nomi[c];
        canali[c].canale.frequenza = m_frequenza;
        canali[c].canale.campioni = righe;
        canali[c].campioni = std::move(colonne[c]);
    }
    // Without a header row the columns are Z, N, E in that order.
    if (!intestazione) {
        // With a header row, componente stays unset, because the names alone do not tell the
        // order.
        for (size_t c = 0; c < 3; ++c)
            canali[c].componente = static_cast<Componente>(c);
    }
    out = std::move(canali);
    return true;
}
