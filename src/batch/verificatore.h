// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The inside of the batch verification, shared by its units; not an interface of the library.

#include "colonne.h"
#include "geojson.h"
#include "lettorecsv.h"
#include "numericsv.h"
#include "scrittorecsv.h"
#include "verifica.h"
#include "verificamultipla.h"

#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace batch {

using Orologio = std::chrono::steady_clock;

// A town's buildings share heights and frame types: each building's T1 and F1, with their
// texts, kept by the bits of its height and C1 (the power in T1 is the costliest step of a row).
class MemoriaEdifici
{
public:
    struct Voce
    {
        verifica::Edificio edificio;
        std::uint8_t lunghezzaT1 = 0;
        std::uint8_t lunghezzaF1 = 0;
        char testoT1[numericsv::spazioNecessario];
        char testoF1[numericsv::spazioNecessario];
    };

    const Voce &trova(float altezza, float c1, char decimale)
    {
        const std::uint64_t chiave = std::uint64_t(std::bit_cast<std::uint32_t>(altezza)) << 32
                                     | std::bit_cast<std::uint32_t>(c1);
        const std::size_t i = ((chiave * 0x9E3779B97F4A7C15ull) >> 52) & (dimensione - 1);
        Voce &v = m_voci[i];
        if (m_chiavi[i] != chiave) {
            m_chiavi[i] = chiave;
            v.edificio = verifica::edificio(altezza, c1);
            v.lunghezzaT1 = static_cast<std::uint8_t>(numericsv::scrivi(v.testoT1, v.edificio.T1, decimale) - v.testoT1);
            v.lunghezzaF1 = static_cast<std::uint8_t>(numericsv::scrivi(v.testoF1, v.edificio.F1, decimale) - v.testoF1);
        }
        return v;
    }

private:
    static constexpr std::size_t dimensione = 4096;
    // The keys apart from the texts, so that a lookup reads one small table. A free slot holds
    // the bits of a NaN height, which no number read from a file has.
    std::vector<std::uint64_t> m_chiavi = std::vector<std::uint64_t>(dimensione, ~std::uint64_t(0));
    std::vector<Voce> m_voci = std::vector<Voce>(dimensione);
};

// The values the output adds to a row, as bytes in the file's encoding.
struct Risultato
{
    static constexpr int massimo = 10;
    std::array<std::string_view, massimo> campi{};
    std::array<bool, massimo> numerico{};
    int numero = 0;
    // A slot of lunghezzaMassima bytes for each value: the texts do not wait for one another's
    // length, and a text that spills its slot is written over by the next one.
    char spazio[massimo * numericsv::lunghezzaMassima + numericsv::spazioNecessario];
    std::string errore;
    Verdetto verdetto = Verdetto::NonDisponibile;

    void inizia()
    {
        numero = 0;
        errore.clear();
        verdetto = Verdetto::NonDisponibile;
    }
    char *posto() { return spazio + numero * numericsv::lunghezzaMassima; }
    void valore(float v, char decimale)
    {
        char *inizio = posto();
        char *fine = numericsv::scrivi(inizio, v, decimale);
        aggiungi({inizio, static_cast<std::size_t>(fine - inizio)}, true);
    }
    // A number's text kept elsewhere.
    void testo(const char *t, std::size_t n)
    {
        char *inizio = posto();
        std::memcpy(inizio, t, numericsv::lunghezzaMassima);
        aggiungi({inizio, n}, true);
    }
    void intero(int v)
    {
        char *inizio = posto();
        char *fine = numericsv::scriviIntero(inizio, v);
        aggiungi({inizio, static_cast<std::size_t>(fine - inizio)}, true);
    }
    void aggiungi(std::string_view testo, bool eNumero = false)
    {
        campi[static_cast<std::size_t>(numero)] = testo;
        numerico[static_cast<std::size_t>(numero)] = eNumero;
        ++numero;
    }
};

// The reasons a row's own values give; constants, as their length is worked out once.
namespace motivi {
constexpr QStringView altezzaNonValida = u"Altezza non valida";
constexpr QStringView c1NonValido = u"C1 non valido";
constexpr QStringView vs2NonValida = u"Vs del II strato non valida";
constexpr QStringView vs1NonValida = u"Vs del I strato non valida";
constexpr QStringView profonditaNonValida = u"Profondità del piano di separazione non valida";
constexpr QStringView strutturaNonRiconosciuta = u"Struttura non riconosciuta: acciaio, calcestruzzo armato o altra tipologia";
} // namespace motivi

// One run of the verification: the header read, then each row checked (controlloriga.cpp) and
// written out (verificamultipla.cpp).
class Verificatore
{
public:
    Verificatore(const Opzioni &opzioni, const Notifiche &notifiche, Riepilogo &riepilogo)
        : m_opzioni(opzioni), m_notifiche(notifiche), m_riepilogo(riepilogo)
    {
    }

    void esegui(QIODevice &ingresso, QIODevice &uscita, QIODevice *geojson);

private:
    bool leggiIntestazione(QIODevice *geojson);
    void scarta(const QString &motivo);
    // A row's hot steps are inline, each defined in the one file that calls it: the compiler
    // inlines them as freely as when the verification was one file.
    void verificaRiga();
    inline bool numero(int colonna, QStringView seNonValido, float &valore);
    inline bool leggiC1(float &c1);
    void fallisce(QStringView motivo, int colonna);
    int colonnaDelMotivo(Motivo motivo, const DatiVerifica &d) const;
    void aggiungiMisure(DatiVerifica &d);
    struct Misurato
    {
        float terreno = 0.0f;
        QString errore;
        std::int16_t differenza = 0;
        Verdetto verdetto = Verdetto::NonDisponibile;
    };
    std::optional<Misurato> confrontoMisurato(const DatiVerifica &d) const;
    inline bool vuoto(int colonna) const;
    inline void scriviRiga();
    void scriviGeoJson();
    void conserva();
    void avvisa(bool fine);

    const Opzioni &m_opzioni;
    const Notifiche &m_notifiche;
    Riepilogo &m_riepilogo;
    std::unique_ptr<LettoreCsv> m_lettore;
    Scrittore m_csv{nullptr};
    ScrittoreGeoJson m_json{nullptr};
    Dialetto m_dialetto;
    Colonne m_colonne;
    qsizetype m_campiAttesi = 0;
    QStringList m_nomi;                 // the header's names as read
    std::size_t m_risultati = 0;        // columns the output adds
    int m_colonnaStrutturaC1 = -1;
    bool m_conMisure = false;
    DatiVerifica m_dati;
    std::string m_appoggio;
    std::string m_terminatore;
    Risultato m_risultato;
    MemoriaEdifici m_edifici;
    std::vector<std::string> m_chiaviCategoria; // by the row of the rule set's table
    std::array<std::string, 4> m_parole;        // each verdict's word, by its value
    std::array<std::pair<std::string, float>, 3> m_tipologie; // frame types and their C1
    Orologio::time_point m_inizio;
    Orologio::time_point m_ultimoAvviso;
};

// With measurements, the comparison behind the verdict the status bar shows.
const Confronto *confrontoMostrato(const RisultatoVerifica &r);

} // namespace batch
