#include "misurefile.h"

#include "lettorihv.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace misurefile {

namespace {

const QString chiaveF0 = u"f0"_s;
const QString chiaveSigma = u"sigma_f0"_s;
const QString chiaveA0 = u"A0"_s;
const QString chiaveFinestre = u"finestre"_s;
const QString chiaveDurata = u"durata_finestra"_s;
const QString chiaveFile = u"file_curva"_s;
const QString chiaveLong = u"f1_longitudinale"_s;
const QString chiaveTrasv = u"f1_trasversale"_s;
const QString chiaveRegistrazione = u"file_registrazione"_s;

// The processing's keys ("hv.stalta.min") as data-file keys ("hv_stalta_min") and back.
QString chiaveDatiHV(const QString &chiave)
{
    return QString(chiave).replace(u'.', u'_');
}

bool chiaveHV(const QString &chiave)
{
    return chiave.startsWith(u"hv_"_s);
}

QString chiaveParametroHV(const QString &chiave)
{
    return QString(chiave).replace(u'_', u'.');
}

} // namespace

QList<filedati::Voce> voci(const Misure &m)
{
    QList<filedati::Voce> elenco;
    auto numero = [&elenco](const QString &chiave, std::optional<float> v) {
        if (v)
            elenco.append({chiave, filedati::scriviNumero(*v)});
    };
    if (!m.presenti())
        return elenco;
    numero(chiaveF0, m.f0);
    numero(chiaveSigma, m.sigmaF);
    numero(chiaveA0, m.A0);
    if (m.nw)
        elenco.append({chiaveFinestre, QString::number(*m.nw)});
    numero(chiaveDurata, m.lw);
    if (!m.fileCurva.isEmpty())
        elenco.append({chiaveFile, filedati::scriviTesto(m.fileCurva)});
    if (!m.fileRegistrazione.isEmpty()) {
        elenco.append({chiaveRegistrazione, filedati::scriviTesto(m.fileRegistrazione)});
        for (const auto &[chiave, valore] : m.parametriHV)
            elenco.append({chiaveDatiHV(chiave), filedati::scriviTesto(valore)});
    }
    numero(chiaveLong, m.fLongitudinale);
    numero(chiaveTrasv, m.fTrasversale);
    return elenco;
}

Apertura daVoci(const QList<filedati::Voce> &voci)
{
    Apertura a;
    Misure &m = a.misure;
    for (const filedati::Voce &v : voci) {
        if (v.chiave == chiaveF0)
            m.f0 = filedati::leggiNumero(v.valore);
        else if (v.chiave == chiaveSigma)
            m.sigmaF = filedati::leggiNumero(v.valore);
        else if (v.chiave == chiaveA0)
            m.A0 = filedati::leggiNumero(v.valore);
        else if (v.chiave == chiaveFinestre)
            m.nw = v.valore.trimmed().toInt();
        else if (v.chiave == chiaveDurata)
            m.lw = filedati::leggiNumero(v.valore);
        else if (v.chiave == chiaveFile)
            m.fileCurva = filedati::leggiTesto(v.valore);
        else if (v.chiave == chiaveLong)
            m.fLongitudinale = filedati::leggiNumero(v.valore);
        else if (v.chiave == chiaveTrasv)
            m.fTrasversale = filedati::leggiNumero(v.valore);
        else if (v.chiave == chiaveRegistrazione)
            m.fileRegistrazione = filedati::leggiTesto(v.valore);
        else if (chiaveHV(v.chiave))
            m.parametriHV.append({chiaveParametroHV(v.chiave), filedati::leggiTesto(v.valore)});
    }
    if (!m.fileRegistrazione.isEmpty()) {
        // The recording is not copied: the stored values serve; one gone is reported.
        for (const QString &file : m.fileRegistrazione.split(u',', Qt::SkipEmptyParts)) {
            if (!QFileInfo::exists(file)) {
                a.avviso = u"Il file della registrazione «%1» non si trova più dove era: restano validi i valori salvati."_s.arg(
                    QDir::toNativeSeparators(file));
                break;
            }
        }
    }
    if (!m.fileCurva.isEmpty()) {
        if (!QFileInfo::exists(m.fileCurva)) {
            a.avviso = u"Il file della curva H/V «%1» non si trova più dove era: restano validi i valori salvati."_s.arg(
                QDir::toNativeSeparators(m.fileCurva));
        } else {
            LetturaCurvaHV lettura = leggiCurvaHV(m.fileCurva);
            if (lettura.curva)
                m.curva = std::move(lettura.curva);
            else
                a.avviso = lettura.errore + u" Restano validi i valori salvati."_s;
        }
    }
    return a;
}

std::optional<VerificaSesame> sesame(const Misure &m)
{
    if (!m.curva)
        return std::nullopt;
    const auto picco = cercaPicco(*m.curva, m.fMinPicco, m.fMaxPicco);
    if (!picco)
        return std::nullopt;
    DatiSesame d;
    d.lw = m.lw.value_or(30.0f);
    d.nw = m.nw;
    if (m.sigmaF)
        d.sigmaF = *m.sigmaF;
    d.fMin = m.fMinPicco;
    d.fMax = m.fMaxPicco;
    return verificaSesame(*m.curva, *picco, d);
}

MisureSperimentali perVerifica(const Misure &m, const std::optional<VerificaSesame> &s)
{
    MisureSperimentali v;
    if (!m.fileCurva.isEmpty())
        v.fileCurva = QFileInfo(m.fileCurva).fileName();
    else if (!m.fileRegistrazione.isEmpty())
        v.fileCurva = QFileInfo(m.fileRegistrazione.section(u',', 0, 0)).fileName();
    v.f0 = m.f0;
    v.sigmaF0 = m.sigmaF;
    v.A0 = m.A0;
    v.finestre = m.nw;
    if (s) {
        v.sesameAffidabili = s->affidabilitaSoddisfatti();
        v.sesameChiari = s->chiarezzaSoddisfatti();
    }
    v.f1Longitudinale = m.fLongitudinale;
    v.f1Trasversale = m.fTrasversale;
    return v;
}

} // namespace misurefile
