// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificatore.h"

#include "catalogo.h"

using namespace Qt::StringLiterals;

// The check of one row: its values read, the building and the ground computed, the result's
// texts and the reason of a row that does not compute.
namespace batch {

namespace {

// A frame type's name, letter case aside (the names are plain ASCII, in lower case).
bool ugualiMinuscole(std::string_view byte, std::string_view nome)
{
    if (byte.size() != nome.size())
        return false;
    if (byte == nome)
        return true; // as written, the usual case
    for (std::size_t i = 0; i < byte.size(); ++i) {
        char c = byte[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != nome[i])
            return false;
    }
    return true;
}

} // namespace

// With measurements, the comparison behind the verdict the status bar shows (the most severe
// measured one): its ground frequency and difference go with that verdict.
const Confronto *confrontoMostrato(const RisultatoVerifica &r)
{
    if (!r.haConfrontiMisurati())
        return nullptr;
    const Verdetto mostrato = r.verdettoMostrato();
    const Confronto *primo = nullptr;
    for (const Confronto &c : r.confronti) {
        if (!c.misurato())
            continue;
        if (c.errore.isEmpty() && c.verdetto == mostrato)
            return &c;
        if (!primo)
            primo = &c;
    }
    return primo;
}

void Verificatore::fallisce(QStringView motivo, int colonna)
{
    if (!m_risultato.errore.empty())
        return;
    QString testo = motivo.toString();
    if (colonna >= 0) {
        testo += u" (colonna "_s + m_nomi.at(colonna).trimmed() + u", valore «"_s;
        const QByteArray messaggio = m_dialetto.inByte(testo);
        m_risultato.errore.assign(messaggio.constData(), static_cast<std::size_t>(messaggio.size()));
        m_risultato.errore += m_lettore->campi()[static_cast<std::size_t>(colonna)].contenuto(m_appoggio);
        m_risultato.errore += m_dialetto.inByte(u"»)"_s).toStdString();
        return;
    }
    const QByteArray messaggio = m_dialetto.inByte(testo);
    m_risultato.errore.assign(messaggio.constData(), static_cast<std::size_t>(messaggio.size()));
}

inline bool Verificatore::numero(int colonna, QStringView seNonValido, float &valore)
{
    const std::string_view testo = m_lettore->campi()[static_cast<std::size_t>(colonna)].contenuto(m_appoggio);
    if (numericsv::leggi(testo, m_dialetto.decimale, valore) == numericsv::Lettura::Numero)
        return true;
    fallisce(seNonValido, colonna);
    return false;
}

// The input a reason of the core is about, to name its column and value.
int Verificatore::colonnaDelMotivo(Motivo motivo, const DatiVerifica &d) const
{
    switch (motivo) {
    case Motivo::ProfonditaNonValida:
    case Motivo::FtFuoriScala:
        return m_colonne.profondita;
    case Motivo::Vs1NonValida:
        return m_colonne.vs1;
    case Motivo::Vs2NonValida:
    case Motivo::AmpiezzaFuoriScala:
        return m_colonne.vs2;
    case Motivo::T1Nullo:
        return d.altezza != 0.0f ? m_colonnaStrutturaC1 : m_colonne.altezza;
    case Motivo::AltezzaNegativa:
    case Motivo::T1FuoriScala:
    case Motivo::F1FuoriScala:
        return m_colonne.altezza;
    case Motivo::Nessuno:
    case Motivo::Vs30FuoriScala:
    case Motivo::FrequenzaNulla:
    case Motivo::DifferenzaFuoriScala:
        break;
    }
    return -1;
}

inline bool Verificatore::vuoto(int colonna) const
{
    if (colonna < 0)
        return true;
    const std::string_view t = m_lettore->campi()[static_cast<std::size_t>(colonna)].vista();
    return t.find_first_not_of(" \t") == std::string_view::npos;
}

// C1 from its own column when it has a value, else from the frame type's name.
inline bool Verificatore::leggiC1(float &c1)
{
    if (!vuoto(m_colonne.c1) || m_colonne.struttura < 0) {
        m_colonnaStrutturaC1 = m_colonne.c1;
        return numero(m_colonne.c1, motivi::c1NonValido, c1);
    }
    m_colonnaStrutturaC1 = m_colonne.struttura;
    std::string_view nome = m_lettore->campi()[static_cast<std::size_t>(m_colonne.struttura)].contenuto(m_appoggio);
    while (!nome.empty() && (nome.front() == ' ' || nome.front() == '\t'))
        nome.remove_prefix(1);
    while (!nome.empty() && (nome.back() == ' ' || nome.back() == '\t'))
        nome.remove_suffix(1);
    for (const auto &[tipo, valore] : m_tipologie) {
        if (ugualiMinuscole(nome, tipo)) {
            c1 = valore;
            return true;
        }
    }
    fallisce(motivi::strutturaNonRiconosciuta, m_colonne.struttura);
    return false;
}

void Verificatore::verificaRiga()
{
    Risultato &esito = m_risultato;
    esito.inizia();
    const char dec = m_dialetto.decimale;

    // Kept from row to row: building one afresh clears its measurements' storage every time.
    DatiVerifica &d = m_dati;
    if (m_conMisure)
        d.misure = {};
    bool ok = numero(m_colonne.altezza, motivi::altezzaNonValida, d.altezza) && leggiC1(d.c1);
    // The layers in the order the window reads them, so the same input is named first.
    ok = ok && numero(m_colonne.vs2, motivi::vs2NonValida, d.vsStrato2);
    ok = ok && numero(m_colonne.vs1, motivi::vs1NonValida, d.vsStrato1);
    if (!ok)
        return;
    const MemoriaEdifici::Voce &edificio = m_edifici.trova(d.altezza, d.c1, dec);
    const verifica::Edificio &e = edificio.edificio;
    {
        const std::string_view testo = m_lettore->campi()[static_cast<std::size_t>(m_colonne.profondita)].contenuto(m_appoggio);
        if (numericsv::leggi(testo, dec, d.profondita) != numericsv::Lettura::Numero) {
            // The building's values come before the depth in the report.
            const Motivo motivo = e.motivoT1 != Motivo::Nessuno ? e.motivoT1 : e.motivoF1;
            if (motivo != Motivo::Nessuno)
                fallisce(testoMotivo(motivo), colonnaDelMotivo(motivo, d));
            else
                fallisce(motivi::profonditaNonValida, m_colonne.profondita);
            return;
        }
    }
    if (m_conMisure) {
        aggiungiMisure(d);
        if (!esito.errore.empty())
            return;
    }

    const verifica::Terreno t = verifica::terreno(d.vsStrato1, d.vsStrato2, d.profondita, m_opzioni.norma);
    const verifica::Stima s = verifica::stima(e, t);
    if (s.motivo != Motivo::Nessuno) {
        fallisce(testoMotivo(s.motivo), colonnaDelMotivo(s.motivo, d));
        return;
    }
    const std::optional<Misurato> misurato = d.misure.vuote() ? std::nullopt : confrontoMisurato(d);
    esito.testo(edificio.testoT1, edificio.lunghezzaT1);
    esito.testo(edificio.testoF1, edificio.lunghezzaF1);
    if (misurato) {
        esito.valore(misurato->terreno, dec);
    } else if (t.variante == Variante::Normale) {
        esito.valore(t.Ft, dec);
    } else {
        esito.aggiungi({}, true);
    }
    esito.valore(t.categoria.vsEquivalente, dec);
    if (m_opzioni.norma == Norma::NTC2018)
        esito.valore(t.categoria.profonditaH, dec);
    esito.aggiungi(m_chiaviCategoria[t.categoria.riga]);
    esito.valore(t.A, dec);
    if (misurato) {
        if (!misurato->errore.isEmpty()) {
            esito.aggiungi({}, true);
            fallisce(misurato->errore, -1);
        } else {
            esito.intero(misurato->differenza);
            esito.verdetto = misurato->verdetto;
        }
    } else if (s.conDifferenza) {
        esito.intero(s.differenza);
        esito.verdetto = s.verdetto;
    } else {
        esito.aggiungi({}, true);
    }
}

// With measurements, the comparison the status bar shows, from the whole check (which rests on
// the same values as the rest of the row).
std::optional<Verificatore::Misurato> Verificatore::confrontoMisurato(const DatiVerifica &d) const
{
    const RisultatoVerifica r = verifica::calcola(d, m_opzioni.norma);
    const Confronto *mostrato = confrontoMostrato(r);
    if (!mostrato)
        return std::nullopt;
    return Misurato{mostrato->terreno, mostrato->errore, mostrato->differenza, r.verdettoMostrato()};
}

// The optional measured frequencies: each must be a number, f0 and the building's above 0.
void Verificatore::aggiungiMisure(DatiVerifica &d)
{
    auto misura = [&](int colonna, QStringView nome, bool zeroAmmesso, std::optional<float> &valore) {
        if (!m_risultato.errore.empty() || vuoto(colonna))
            return;
        float v = 0.0f;
        if (!numero(colonna, QString(nome + u" non valida"_s), v))
            return;
        if (zeroAmmesso ? v < 0.0f : !(v > 0.0f)) {
            fallisce(QString(nome + (zeroAmmesso ? u" non valida: non può essere negativa"_s
                                                 : u" non valida: deve essere maggiore di 0"_s)),
                     colonna);
            return;
        }
        valore = v;
    };
    misura(m_colonne.f0, u"f0", false, d.misure.f0);
    misura(m_colonne.sigmaF0, u"sigma_f0", true, d.misure.sigmaF0);
    misura(m_colonne.f1Misurata, u"f1_misurata", false, d.misure.f1Longitudinale);
}

} // namespace batch
