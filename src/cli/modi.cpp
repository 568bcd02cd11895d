// SPDX-License-Identifier: GPL-3.0-or-later
#include "modo.h"

#include "informazioni.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

#define DR_MODO(funzione) const cli::Modo &funzione();
#include "modi.inc"
#undef DR_MODO

namespace cli {

namespace {

constexpr QStringView programma = u"doppia-risonanza";
constexpr qsizetype larghezza = 80;
constexpr qsizetype colonnaDescrizioni = 23;

const QList<Opzione> &opzioniGenerali()
{
    static const QList<Opzione> generali{
        {u"--help"_s, u"-h"_s, {}, u"mostra l'aiuto"_s, {}, {}, {}},
        {u"--version"_s, {}, {}, u"mostra la versione"_s, {}, {}, {}},
    };
    return generali;
}

const Opzione *trova(const QList<Opzione> &opzioni, const QString &nome)
{
    for (const Opzione &o : opzioni) {
        if (o.nome == nome || (!o.breve.isEmpty() && o.breve == nome))
            return &o;
    }
    return nullptr;
}

// Whether an argument is an option rather than a value ("-" alone is standard input or output).
bool eOpzione(const QString &argomento)
{
    return argomento.startsWith(u'-') && argomento != u"-"_s;
}

// An argument's option name: "--output=x" names "--output".
QString nomeDi(const QString &argomento)
{
    if (argomento.startsWith(u"--"_s) && argomento.contains(u'='))
        return argomento.section(u'=', 0, 0);
    return argomento;
}

const Modo *modoDi(const QString &nome)
{
    for (const Modo *m : modi()) {
        if (m->nome == nome)
            return m;
    }
    return nullptr;
}

// The mode the arguments name; when they name none, the only mode knowing every option given.
// An error when they name two.
const Modo *sceltaModo(const QStringList &argomenti, std::optional<QString> &errore)
{
    const Modo *scelto = nullptr;
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        const Modo *m = modoDi(nomeDi(argomenti.at(i)));
        if (!m || m == scelto)
            continue;
        if (scelto) {
            errore = u"Un modo alla volta: %1 oppure %2"_s.arg(scelto->nome, m->nome);
            return nullptr;
        }
        scelto = m;
    }
    if (scelto)
        return scelto;
    QList<const Modo *> candidati = modi();
    bool opzioni = false;
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        const QString nome = nomeDi(argomenti.at(i));
        if (!nome.startsWith(u'-') || nome == u"-"_s || trova(opzioniGenerali(), nome))
            continue;
        opzioni = true;
        candidati.removeIf([&](const Modo *m) { return !trova(m->opzioni, nome); });
    }
    return opzioni && candidati.size() == 1 ? candidati.front() : nullptr;
}

// Text wrapped to the terminal's width, every line after the first indented by `rientro`.
QString aCapo(const QString &testo, qsizetype primo, qsizetype rientro)
{
    QString risultato;
    qsizetype colonna = primo;
    bool inizio = true;
    for (const QString &parola : testo.split(u' ', Qt::SkipEmptyParts)) {
        if (!inizio && colonna + 1 + parola.size() > larghezza) {
            risultato += u'\n' + QString(rientro, u' ');
            colonna = rientro;
        } else if (!inizio) {
            risultato += u' ';
            ++colonna;
        }
        risultato += parola;
        colonna += parola.size();
        inizio = false;
    }
    return risultato;
}

QString voce(const QString &sinistra, const QString &descrizione)
{
    QString riga = u"  "_s + sinistra;
    if (riga.size() < colonnaDescrizioni - 1)
        riga = riga.leftJustified(colonnaDescrizioni - 1);
    riga += u' ';
    return riga + aCapo(descrizione, riga.size(), colonnaDescrizioni) + u'\n';
}

QString nomiOpzione(const Opzione &o)
{
    QString nomi = o.breve.isEmpty() ? o.nome : o.breve + u", "_s + o.nome;
    if (!o.valore.isEmpty())
        nomi += u' ' + o.valore;
    return nomi;
}

QString descrizioneOpzione(const Opzione &o)
{
    if (o.predefinito.isEmpty())
        return o.descrizione;
    return o.descrizione + u" (predefinito: "_s + o.predefinito + u')';
}

QString paragrafo(const QString &testo)
{
    return aCapo(testo, 0, 0) + u'\n';
}

constexpr QStringView statoUscita[] = {
    u"tutto verificato",
    u"alcuni elementi non verificati o scartati",
    u"errore nell'uso o nella lettura/scrittura dei file",
};

} // namespace

const QList<const Modo *> &modi()
{
#define DR_MODO(funzione) &funzione(),
    static const QList<const Modo *> tutti{
#include "modi.inc"
    };
#undef DR_MODO
    return tutti;
}

Lettura leggi(const Modo *modo, const QStringList &argomenti)
{
    Lettura l;
    static const QList<Opzione> nessuna;
    const QList<Opzione> &tabella = modo ? modo->opzioni : nessuna;
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        QString nome = argomenti.at(i);
        QString valore;
        bool conValore = false;
        if (nome.startsWith(u"--"_s) && nome.contains(u'=')) {
            valore = nome.section(u'=', 1);
            nome = nome.section(u'=', 0, 0);
            conValore = true;
        }
        if (const Opzione *generale = trova(opzioniGenerali(), nome)) {
            (generale->nome == u"--help"_s ? l.aiuto : l.versione) = true;
            continue;
        }
        const Opzione *o = trova(tabella, nome);
        if (!o) {
            if (nome.startsWith(u'-') && nome != u"-"_s) {
                bool diUnModo = false;
                for (const Modo *m : modi())
                    diUnModo = diUnModo || trova(m->opzioni, nome);
                if (!modo && diUnModo) {
                    QStringList nomi;
                    for (const Modo *m : modi())
                        nomi << m->nome;
                    l.errore = u"%1 va con un modo: %2"_s.arg(nome, nomi.join(u", "_s));
                } else {
                    l.errore = u"Opzione sconosciuta: %1"_s.arg(nome);
                }
            } else {
                l.errore = u"Argomento inatteso: %1"_s.arg(nome);
            }
            return l;
        }
        if (o->valore.isEmpty()) {
            if (conValore) {
                l.errore = u"%1 non vuole un valore"_s.arg(nome);
                return l;
            }
        } else if (!conValore) {
            const bool segueOpzione = o->piuValori && i + 1 < argomenti.size() && eOpzione(argomenti.at(i + 1));
            // "--hv --help": the help, not a missing recording.
            if (segueOpzione && trova(opzioniGenerali(), nomeDi(argomenti.at(i + 1))))
                continue;
            if (i + 1 >= argomenti.size() || segueOpzione) {
                l.errore = u"Manca il valore dopo %1"_s.arg(nome);
                return l;
            }
            valore = argomenti.at(++i);
        }
        QStringList tutti{valore};
        while (o->piuValori && i + 1 < argomenti.size() && !eOpzione(argomenti.at(i + 1)))
            tutti.append(argomenti.at(++i));
        for (const QString &v : std::as_const(tutti)) {
            if (!o->controllo)
                break;
            if (auto errore = o->controllo(v)) {
                l.errore = std::move(errore);
                return l;
            }
        }
        if (o->piuValori)
            l.elenchi[o->nome].append(tutti);
        l.valori.insert(o->nome, tutti.constLast());
    }
    if (l.aiuto || l.versione)
        return l;
    for (const Opzione &o : tabella) {
        if (!o.seManca.isEmpty() && !l.ha(o.nome)) {
            l.errore = o.seManca;
            return l;
        }
    }
    return l;
}

bool richiesto(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString a = nomeDi(QString::fromLocal8Bit(argv[i]));
        if (modoDi(a) || trova(opzioniGenerali(), a))
            return true;
    }
    return false;
}

void scrivi(QIODevice &dispositivo, const QString &testo)
{
    dispositivo.write(testo.toUtf8());
}

int erroreUso(QIODevice &errori, const QString &errore)
{
    scrivi(errori, programma + u": "_s + errore + u"\nUsare --help per l'elenco delle opzioni.\n"_s);
    return 2;
}

int principale(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori, QIODevice *ingresso)
{
    std::optional<QString> errore;
    const Modo *modo = sceltaModo(argomenti, errore);
    if (errore)
        return erroreUso(errori, *errore);
    const Lettura l = leggi(modo, argomenti);
    if (l.errore)
        return erroreUso(errori, *l.errore);
    if (l.aiuto) {
        scrivi(uscita, testoAiuto());
        return 0;
    }
    if (l.versione) {
        scrivi(uscita, testoVersione());
        return 0;
    }
    if (!modo) {
        QStringList nomi;
        for (const Modo *m : modi())
            nomi << m->nome;
        return erroreUso(errori, u"Manca il modo: %1"_s.arg(nomi.join(u", "_s)));
    }
    return modo->esegui(argomenti, uscita, errori, ingresso);
}

int principale(const QStringList &argomenti)
{
    QFile uscita;
    QFile errori;
    if (!uscita.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered)
        || !errori.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 2;
    return principale(argomenti, uscita, errori, nullptr);
}

QString testoVersione()
{
    return informazioni::testoVersione.toString();
}

QString testoAiuto()
{
    QString t;
    QString prefisso = u"Uso: "_s;
    for (const Modo *m : modi()) {
        t += prefisso + programma + u' ' + m->uso + u'\n';
        prefisso = u"     "_s;
    }
    t += prefisso + programma + u" [FILE.tqs]\n"_s;
    t += prefisso + programma + u" --help | --version\n\n"_s;
    t += paragrafo(u"Senza l'opzione di un modo si apre la finestra, con il file dati FILE.tqs se è indicato."_s);
    for (const Modo *m : modi()) {
        t += u'\n' + paragrafo(u"Modo "_s + m->nome + u": "_s + m->sintesi + u'.');
        t += u'\n';
        for (const Opzione &o : m->opzioni)
            t += voce(nomiOpzione(o), descrizioneOpzione(o));
        for (const Sezione &s : m->sezioni) {
            t += u'\n' + s.titolo + u":\n"_s;
            if (!s.testo.isEmpty())
                t += paragrafo(s.testo);
            for (const auto &[nome, descrizione] : s.voci)
                t += voce(nome, descrizione);
        }
    }
    t += u"\nOpzioni generali:\n"_s;
    for (const Opzione &o : opzioniGenerali())
        t += voce(nomiOpzione(o), descrizioneOpzione(o));
    t += u"\nStato di uscita:\n"_s;
    for (int i = 0; i < 3; ++i)
        t += voce(QString::number(i), statoUscita[i].toString());
    return t;
}

namespace {

// Text for troff: a backslash as \e, a leading dot or quote made harmless, a dash starting a
// word as a minus, every non-ASCII character as a named escape (so no encoding is assumed).
QString troff(const QString &testo)
{
    QString t;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo.at(i);
        if (c == u'\\') {
            t += u"\\e"_s;
        } else if (c == u'-' && (i == 0 || testo.at(i - 1).isSpace() || testo.at(i - 1) == u'-'
                                 || testo.at(i - 1) == u'(' || testo.at(i - 1) == u'"' || testo.at(i - 1) == u'[')) {
            t += u"\\-"_s;
        } else if (c.unicode() > 0x7F) {
            t += u"\\[u"_s + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') + u']';
        } else {
            t += c;
        }
    }
    if (t.startsWith(u'.') || t.startsWith(u'\''))
        t.prepend(u"\\&"_s);
    return t;
}

// A usage line: options in bold, placeholders in italics.
QString rigaUso(const QString &uso)
{
    QStringList parti;
    for (const QString &parola : uso.split(u' ', Qt::SkipEmptyParts)) {
        static const QRegularExpression forma(u"^([\\[|]*)(.*?)([\\]|]*)$"_s);
        const auto m = forma.match(parola);
        const QString prima = m.captured(1);
        const QString nucleo = m.captured(2);
        const QString dopo = m.captured(3);
        QString resa;
        if (nucleo.startsWith(u'-') || nucleo == programma)
            resa = u"\\fB"_s + troff(nucleo) + u"\\fR"_s;
        else if (!nucleo.isEmpty() && nucleo == nucleo.toUpper() && nucleo.front().isLetter())
            resa = u"\\fI"_s + troff(nucleo) + u"\\fR"_s;
        else
            resa = troff(nucleo);
        parti << prima + resa + dopo;
    }
    return parti.join(u' ');
}

QString voceManuale(const Opzione &o)
{
    QString etichetta;
    if (!o.breve.isEmpty())
        etichetta = u"\\fB"_s + troff(o.breve) + u"\\fR, "_s;
    etichetta += u"\\fB"_s + troff(o.nome) + u"\\fR"_s;
    if (!o.valore.isEmpty())
        etichetta += u" \\fI"_s + troff(o.valore) + u"\\fR"_s;
    return u".TP\n"_s + etichetta + u'\n' + troff(descrizioneOpzione(o)) + u".\n"_s;
}

} // namespace

QString manuale()
{
    QString t;
    t += u".\\\" Generated from the command line's tables by dr_genera_manuale; do not edit.\n"_s;
    t += u".TH DOPPIA\\-RISONANZA 1 \"\" \"doppia\\-risonanza "_s + informazioni::versione + u"\" \"Comandi dell'utente\"\n"_s;
    t += u".nh\n"_s; // Italian words would be hyphenated by English rules
    t += u".SH NOME\n"_s;
    t += u"doppia\\-risonanza \\- verifica semplificata della doppia risonanza terreno/fabbricato\n"_s;

    t += u".SH SINTESI\n"_s;
    for (const Modo *m : modi())
        t += rigaUso(programma + u' ' + m->uso) + u"\n.br\n"_s;
    t += rigaUso(programma + u" [FILE.tqs]"_s) + u"\n.br\n"_s;
    t += rigaUso(programma + u" --help | --version"_s) + u'\n';

    t += u".SH DESCRIZIONE\n"_s;
    t += troff(u"Doppia Risonanza verifica in modo semplificato se un fabbricato e il terreno su cui sorge "
               u"rischiano la doppia risonanza in caso di terremoto, cioè se la frequenza fondamentale del "
               u"fabbricato è vicina a quella del terreno."_s)
         + u'\n';
    t += u".PP\n"_s
         + troff(u"Senza l'opzione di un modo si apre la finestra del programma, con il file dati FILE.tqs se è "
                 u"indicato. Con l'opzione di un modo il programma lavora dalla riga di comando, senza finestre "
                 u"e senza bisogno di uno schermo:"_s)
         + u'\n';
    for (const Modo *m : modi())
        t += u".TP\n\\fB"_s + troff(m->nome) + u"\\fR\n"_s + troff(m->sintesi) + u".\n"_s;

    for (const Modo *m : modi()) {
        t += u".SH \"MODO "_s + troff(m->nome) + u"\"\n"_s;
        t += troff(m->sintesi.left(1).toUpper() + m->sintesi.mid(1)) + u".\n"_s;
        t += u".SS Opzioni\n"_s;
        for (const Opzione &o : m->opzioni)
            t += voceManuale(o);
        for (const Sezione &s : m->sezioni) {
            t += u".SS "_s + troff(s.titolo) + u'\n';
            if (!s.testo.isEmpty())
                t += troff(s.testo) + u'\n';
            for (const auto &[nome, descrizione] : s.voci)
                t += u".TP\n\\fB"_s + troff(nome) + u"\\fR\n"_s + troff(descrizione) + u".\n"_s;
        }
    }

    t += u".SH \"OPZIONI GENERALI\"\n"_s;
    for (const Opzione &o : opzioniGenerali())
        t += voceManuale(o);

    t += u".SH \"STATO D'USCITA\"\n"_s;
    for (int i = 0; i < 3; ++i)
        t += u".TP\n.B "_s + QString::number(i) + u'\n' + troff(statoUscita[i].toString()) + u".\n"_s;

    t += u".SH ESEMPI\n"_s;
    for (const Modo *m : modi()) {
        if (m->esempio.isEmpty())
            continue;
        t += u".PP\n"_s + troff(u"Il modo "_s + m->nome + u':') + u"\n.PP\n.RS 4\n.nf\n"_s;
        for (const QString &riga : m->esempio.split(u'\n', Qt::SkipEmptyParts))
            t += troff(riga) + u'\n';
        t += u".fi\n.RE\n"_s;
    }

    t += u".SH FILE\n"_s;
    t += u".TP\n\\fIFILE\\fR.tqs\n"_s
         + troff(u"Il file dati di un progetto, in testo: le sette righe dei valori della finestra, poi righe "
                 u"chiave=valore per la norma, le misure e i dati del progetto. La finestra lo apre e lo salva."_s)
         + u'\n';

    t += u".SH \"VEDERE ANCHE\"\n"_s;
    t += troff(u"La finestra «Verifica multipla» del programma, che fa la stessa verifica del modo --batch; il "
               u"file README.md dei sorgenti."_s)
         + u'\n';
    return t;
}

} // namespace cli
