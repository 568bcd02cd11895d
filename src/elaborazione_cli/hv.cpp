// SPDX-License-Identifier: GPL-3.0-or-later
#include "hv.h"

#include "lettoriregistrazioni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace hv {

QStringList fileDi(const QString &registrazione)
{
    QStringList file;
    for (const QString &parte : registrazione.split(u',')) {
        if (!parte.trimmed().isEmpty())
            file.append(parte.trimmed());
    }
    return file;
}

QString nomeDi(const QStringList &file)
{
    return file.join(u',');
}

CurvaHV curvaDi(const RisultatoHV &r)
{
    CurvaHV c = r.curva;
    c.finestre = r.finestreValide();
    c.lunghezzaFinestra = r.parametri.lunghezzaFinestra;
    if (r.picco)
        c.A0 = r.picco->A0;
    if (r.f0Medio > 0.0) {
        c.f0 = r.f0Medio;
        c.sigmaF0 = r.sigmaF;
    } else if (r.picco) {
        c.f0 = r.picco->f0;
    }
    c.formato = u"registrazione"_s;
    return c;
}

EsportazioneHV esportazioneDi(const RisultatoHV &r)
{
    EsportazioneHV e;
    e.curva = r.curva;
    e.finestre = r.finestreValide();
    if (r.picco) {
        e.f0Media = r.picco->f0;
        e.A0 = r.picco->A0;
    }
    if (r.f0Medio > 0.0) {
        e.f0Finestre = r.f0Medio;
        e.sigmaF = r.sigmaF;
    }
    return e;
}

std::optional<VerificaSesame> sesameDi(const RisultatoHV &r)
{
    if (!r.ok() || !r.picco || r.curva.size() == 0)
        return std::nullopt;
    return verificaSesame(r.curva, *r.picco, r.datiSesame());
}

namespace {

void scrivi(QIODevice &dispositivo, const QString &testo)
{
    dispositivo.write(testo.toUtf8());
}

struct Opzione
{
    QString nome;
    QString valore; // placeholder; empty: takes none
    QString descrizione;
};

const QList<Opzione> &opzioni()
{
    static const QList<Opzione> elenco = {
        {u"--hv"_s, u"REGISTRAZIONE"_s, u"la registrazione (un file, o tre file separati da virgole); ripetibile"_s},
        {u"--output"_s, u"FILE|CARTELLA"_s, u"dove scrivere la curva; con più registrazioni una cartella"_s},
        {u"--formato"_s, u"hv|csv"_s, u"il formato della curva (predefinito: hv, o csv per un file .csv)"_s},
        {u"--campionamento"_s, u"HZ"_s, u"campioni al secondo di una registrazione in testo semplice"_s},
        {u"--finestra"_s, u"S"_s, u"lunghezza delle finestre in secondi (predefinita 60)"_s},
        {u"--sovrapposizione"_s, u"P"_s, u"sovrapposizione delle finestre in percento (predefinita 0)"_s},
        {u"--tukey"_s, u"A"_s, u"frazione α della finestra di Tukey (predefinita 0.1)"_s},
        {u"--ko"_s, u"B"_s, u"coefficiente b del lisciamento di Konno-Ohmachi (predefinito 40)"_s},
        {u"--fmin"_s, u"HZ"_s, u"frequenza minima della curva (predefinita 0.3)"_s},
        {u"--fmax"_s, u"HZ"_s, u"frequenza massima della curva (predefinita 40)"_s},
        {u"--punti"_s, u"N"_s, u"punti della curva, in scala logaritmica (predefiniti 2048)"_s},
        {u"--orizzontale"_s, u"quadratica|geometrica|AZIMUT_GRADI"_s,
         u"come si combinano le due componenti orizzontali (predefinita quadratica)"_s},
        {u"--antitrigger"_s, u"STA,LTA,MIN,MAX"_s, u"scarta le finestre con STA/LTA fuori da [MIN, MAX]"_s},
        {u"--rifiuto-frequenza"_s, u"N"_s, u"scarta le finestre con f0 oltre N deviazioni dalla media"_s},
        {u"--picco"_s, u"FMIN,FMAX"_s, u"dove cercare f0 in Hz (predefinito 0.5,20)"_s},
        {u"--help"_s, QString(), u"mostra questo aiuto"_s},
    };
    return elenco;
}

// A number as typed: a point, or a decimal comma when the option takes a single value.
std::optional<double> numero(QString testo, bool virgolaDecimale)
{
    testo = testo.trimmed();
    if (virgolaDecimale)
        testo.replace(u',', u'.');
    bool ok = false;
    const double v = testo.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QList<double>> numeri(const QString &testo, int quanti)
{
    const QStringList parti = testo.split(u',');
    if (parti.size() != quanti)
        return std::nullopt;
    QList<double> valori;
    for (const QString &p : parti) {
        const auto v = numero(p, false);
        if (!v)
            return std::nullopt;
        valori.append(*v);
    }
    return valori;
}

struct Argomenti
{
    QStringList registrazioni;
    QString output;
    std::optional<FormatoHV> formato;
    double campionamento = 0.0;
    ParametriHV parametri;
    bool aiuto = false;
};

std::optional<QString> leggiArgomenti(const QStringList &argomenti, Argomenti &a)
{
    QSet<QString> noti;
    for (const Opzione &o : opzioni())
        noti.insert(o.nome);
    // --help wins wherever it stands ("--hv --help" too).
    if (argomenti.contains(u"--help"_s) || argomenti.contains(u"-h"_s)) {
        a.aiuto = true;
        return std::nullopt;
    }
    ParametriHV &p = a.parametri;
    for (qsizetype i = 1; i < argomenti.size(); ++i) {
        QString nome = argomenti.at(i);
        QString valore;
        bool conValore = false;
        if (const qsizetype uguale = nome.indexOf(u'='); nome.startsWith(u"--"_s) && uguale > 0) {
            valore = nome.mid(uguale + 1);
            nome = nome.left(uguale);
            conValore = true;
        }
        if (nome == u"-h"_s)
            nome = u"--help"_s;
        // --hv A B C: the recordings after it, up to the next option.
        if (!conValore && !a.registrazioni.isEmpty() && !nome.startsWith(u'-')) {
            a.registrazioni.append(nome);
            continue;
        }
        if (!noti.contains(nome)) {
            if (nome.startsWith(u'-'))
                return u"opzione sconosciuta: «%1»"_s.arg(nome);
            return u"argomento inatteso: «%1»"_s.arg(nome);
        }
        if (nome == u"--help"_s) {
            a.aiuto = true;
            continue;
        }
        if (!conValore) {
            if (i + 1 >= argomenti.size())
                return u"all'opzione %1 manca il valore"_s.arg(nome);
            valore = argomenti.at(++i);
        }
        const auto positivo = [&](double &campo) -> std::optional<QString> {
            const auto v = numero(valore, true);
            if (!v || *v <= 0.0)
                return u"%1 vuole un numero positivo, non «%2»"_s.arg(nome, valore);
            campo = *v;
            return std::nullopt;
        };
        std::optional<QString> errore;
        if (nome == u"--hv"_s) {
            if (fileDi(valore).isEmpty())
                return u"--hv vuole il nome di una registrazione"_s;
            a.registrazioni.append(valore);
        } else if (nome == u"--output"_s) {
            a.output = valore;
        } else if (nome == u"--formato"_s) {
            if (valore.compare(u"hv"_s, Qt::CaseInsensitive) == 0)
                a.formato = FormatoHV::Geopsy;
            else if (valore.compare(u"csv"_s, Qt::CaseInsensitive) == 0)
                a.formato = FormatoHV::Csv;
            else
                return u"--formato vuole «hv» o «csv», non «%1»"_s.arg(valore);
        } else if (nome == u"--campionamento"_s) {
            errore = positivo(a.campionamento);
        } else if (nome == u"--finestra"_s) {
            errore = positivo(p.lunghezzaFinestra);
        } else if (nome == u"--sovrapposizione"_s) {
            const auto v = numero(valore, true);
            if (!v || *v < 0.0 || *v >= 100.0)
                return u"--sovrapposizione vuole un percento da 0 a meno di 100, non «%1»"_s.arg(valore);
            p.sovrapposizione = *v;
        } else if (nome == u"--tukey"_s) {
            const auto v = numero(valore, true);
            if (!v || *v < 0.0 || *v > 1.0)
                return u"--tukey vuole un numero da 0 a 1, non «%1»"_s.arg(valore);
            p.tukey = *v;
        } else if (nome == u"--ko"_s) {
            errore = positivo(p.banda);
        } else if (nome == u"--fmin"_s) {
            errore = positivo(p.fMin);
        } else if (nome == u"--fmax"_s) {
            errore = positivo(p.fMax);
        } else if (nome == u"--punti"_s) {
            bool ok = false;
            const int n = valore.trimmed().toInt(&ok);
            if (!ok || n < 2)
                return u"--punti vuole un numero intero di almeno 2, non «%1»"_s.arg(valore);
            p.punti = n;
        } else if (nome == u"--orizzontale"_s) {
            if (valore.compare(u"quadratica"_s, Qt::CaseInsensitive) == 0) {
                p.orizzontale = Orizzontale::MediaQuadratica;
            } else if (valore.compare(u"geometrica"_s, Qt::CaseInsensitive) == 0) {
                p.orizzontale = Orizzontale::MediaGeometrica;
            } else if (const auto gradi = numero(valore, true)) {
                p.orizzontale = Orizzontale::Azimut;
                p.azimut = *gradi;
            } else {
                return u"--orizzontale vuole «quadratica», «geometrica» o un azimut in gradi, non «%1»"_s.arg(valore);
            }
        } else if (nome == u"--antitrigger"_s) {
            const auto v = numeri(valore, 4);
            if (!v || v->at(0) <= 0.0 || v->at(1) <= v->at(0) || v->at(2) < 0.0 || v->at(3) <= v->at(2))
                return u"--antitrigger vuole STA,LTA,MIN,MAX con 0 < STA < LTA e MIN < MAX (per esempio 1,30,0.2,2.5), non «%1»"_s.arg(valore);
            p.antitrigger = true;
            p.sta = v->at(0);
            p.lta = v->at(1);
            p.staLtaMin = v->at(2);
            p.staLtaMax = v->at(3);
        } else if (nome == u"--rifiuto-frequenza"_s) {
            p.rifiutoFrequenza = true;
            errore = positivo(p.rifiutoN);
        } else if (nome == u"--picco"_s) {
            const auto v = numeri(valore, 2);
            if (!v || v->at(0) <= 0.0 || v->at(1) <= v->at(0))
                return u"--picco vuole FMIN,FMAX con 0 < FMIN < FMAX (per esempio 0.5,20), non «%1»"_s.arg(valore);
            p.piccoMin = v->at(0);
            p.piccoMax = v->at(1);
        }
        if (errore)
            return errore;
    }
    if (a.aiuto)
        return std::nullopt;
    if (a.registrazioni.isEmpty())
        return u"manca la registrazione (--hv)"_s;
    if (a.output.isEmpty())
        return u"manca --output"_s;
    if (p.fMax <= p.fMin)
        return u"--fmax deve superare --fmin"_s;
    return std::nullopt;
}

QString breve(double v)
{
    return QString::number(v, 'g', 4);
}

} // namespace

QString testoAiuto()
{
    QString t = u"Uso: doppia-risonanza --hv REGISTRAZIONE [REGISTRAZIONE ...] --output FILE.hv|CARTELLA [opzioni]\n"
                "Calcola la curva H/V di registrazioni di rumore ambientale a tre componenti (miniSEED, SAC,\n"
                "SESAME ASCII o testo semplice) e la scrive nel formato .hv di Geopsy o in CSV.\n"
                "Una registrazione in tre file si indica con i tre percorsi separati da virgole.\n\nOpzioni:\n"_s;
    for (const Opzione &o : opzioni()) {
        const QString sinistra = o.valore.isEmpty() ? o.nome : o.nome + u' ' + o.valore;
        t += u"  "_s + sinistra.leftJustified(40) + u' ' + o.descrizione + u'\n';
    }
    t += u"\nPer ogni registrazione una riga: file, finestre tenute su quelle totali, f0 e A0 della curva\n"
         "media, f0 delle finestre ± σf, criteri SESAME soddisfatti.\n"
         "Esce con 0 se tutte le registrazioni sono state elaborate, 1 se qualcuna è stata rifiutata,\n"
         "2 per un errore nelle opzioni o nella scrittura.\n"_s;
    return t;
}

bool richiesto(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hv") == 0 || std::strncmp(argv[i], "--hv=", 5) == 0)
            return true;
    }
    return false;
}

int principaleHV(const QStringList &argomenti, QIODevice &uscita, QIODevice &errori)
{
    Argomenti a;
    if (const auto errore = leggiArgomenti(argomenti, a)) {
        scrivi(errori, u"doppia-risonanza: "_s + *errore + u"\nUsare --help per l'elenco delle opzioni.\n"_s);
        return 2;
    }
    if (a.aiuto) {
        scrivi(uscita, testoAiuto());
        return 0;
    }

    // One recording may name a file; several need a folder, made when missing.
    const QFileInfo destinazione(a.output);
    const bool cartella = a.registrazioni.size() > 1 || destinazione.isDir();
    if (cartella && !destinazione.isDir() && !QDir().mkpath(a.output)) {
        scrivi(errori, u"doppia-risonanza: non riesco a creare la cartella «%1»\n"_s.arg(QDir::toNativeSeparators(a.output)));
        return 2;
    }
    const FormatoHV formato = a.formato.value_or(
        !cartella && destinazione.suffix().compare(u"csv"_s, Qt::CaseInsensitive) == 0 ? FormatoHV::Csv : FormatoHV::Geopsy);
    const QString estensione = formato == FormatoHV::Csv ? u"csv"_s : u"hv"_s;

    OpzioniLettura lettura;
    lettura.frequenza = a.campionamento;
    int rifiutate = 0;
    QSet<QString> usati;
    for (const QString &registrazione : a.registrazioni) {
        const QStringList file = fileDi(registrazione);
        const LetturaRegistrazione letta = leggiRegistrazione(file, lettura);
        if (!letta.registrazione) {
            scrivi(errori, u"doppia-risonanza: %1\n"_s.arg(letta.errore));
            ++rifiutate;
            continue;
        }
        for (const QString &avviso : letta.avvisi)
            scrivi(errori, u"%1: %2\n"_s.arg(QDir::toNativeSeparators(file.first()), avviso));
        const RisultatoHV r = elaboraHV(*letta.registrazione, a.parametri);
        if (!r.ok()) {
            scrivi(errori, u"doppia-risonanza: %1: %2\n"_s.arg(QDir::toNativeSeparators(file.first()), r.errore));
            ++rifiutate;
            continue;
        }

        QString percorso = a.output;
        if (cartella) {
            // Named after the recording's (first) file; two recordings of one name are told apart.
            const QString base = QFileInfo(file.first()).completeBaseName();
            QString nome = base + u'.' + estensione;
            for (int n = 2; usati.contains(nome); ++n)
                nome = u"%1-%2.%3"_s.arg(base).arg(n).arg(estensione);
            usati.insert(nome);
            percorso = QDir(a.output).filePath(nome);
        }
        if (const auto errore = salvaCurvaHV(percorso, esportazioneDi(r), formato)) {
            scrivi(errori, u"doppia-risonanza: non riesco a scrivere «%1»: %2\n"_s.arg(QDir::toNativeSeparators(percorso), *errore));
            return 2;
        }

        QStringList campi;
        campi << QDir::toNativeSeparators(registrazione);
        campi << u"finestre %1/%2"_s.arg(r.finestreValide()).arg(r.finestre.size());
        campi << (r.picco ? u"f0 %1 Hz"_s.arg(breve(r.picco->f0)) : u"f0 -"_s);
        campi << (r.picco ? u"A0 %1"_s.arg(breve(r.picco->A0)) : u"A0 -"_s);
        campi << (r.f0Medio > 0.0 ? u"f0 finestre %1 ± %2 Hz"_s.arg(breve(r.f0Medio), breve(r.sigmaF)) : u"f0 finestre -"_s);
        if (const auto s = sesameDi(r))
            campi << u"SESAME affidabilità %1/3 chiarezza %2/6"_s.arg(s->affidabilitaSoddisfatti()).arg(s->chiarezzaSoddisfatti());
        else
            campi << u"SESAME -"_s;
        scrivi(uscita, campi.join(u'\t') + u'\n');
    }
    return rifiutate > 0 ? 1 : 0;
}

} // namespace hv
