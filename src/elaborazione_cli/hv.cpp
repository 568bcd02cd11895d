// SPDX-License-Identifier: GPL-3.0-or-later
#include "hv.h"

#include "lettoriregistrazioni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>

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

} // namespace

std::optional<QString> imposta(RichiestaHV &a, const QString &nome, const QString &valore)
{
    ParametriHV &p = a.parametri;
    const auto positivo = [&](double &campo) -> std::optional<QString> {
        const auto v = numero(valore, true);
        if (!v || *v <= 0.0)
            return u"%1 vuole un numero positivo, non «%2»"_s.arg(nome, valore);
        campo = *v;
        return std::nullopt;
    };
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
        return positivo(a.campionamento);
    } else if (nome == u"--finestra"_s) {
        return positivo(p.lunghezzaFinestra);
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
        return positivo(p.banda);
    } else if (nome == u"--fmin"_s) {
        return positivo(p.fMin);
    } else if (nome == u"--fmax"_s) {
        return positivo(p.fMax);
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
        return positivo(p.rifiutoN);
    } else if (nome == u"--picco"_s) {
        const auto v = numeri(valore, 2);
        if (!v || v->at(0) <= 0.0 || v->at(1) <= v->at(0))
            return u"--picco vuole FMIN,FMAX con 0 < FMIN < FMAX (per esempio 0.5,20), non «%1»"_s.arg(valore);
        p.piccoMin = v->at(0);
        p.piccoMax = v->at(1);
    }
    return std::nullopt;
}

std::optional<QString> controlla(const RichiestaHV &a)
{
    if (a.parametri.fMax <= a.parametri.fMin)
        return u"--fmax deve superare --fmin"_s;
    return std::nullopt;
}

namespace {

QString breve(double v)
{
    return QString::number(v, 'g', 4);
}

} // namespace

int principaleHV(const RichiestaHV &a, QIODevice &uscita, QIODevice &errori)
{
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
