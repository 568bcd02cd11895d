// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialettocsv.h"
#include "scrittorecsv.h"

#include <QStringList>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// A JSON string from bytes in the file's encoding, appended to `uscita`.
void scriviJson(std::string &uscita, std::string_view byte, Codifica codifica);

// The rows as an RFC 7946 FeatureCollection, one Feature at a time:
//   inizia(...), then for each row apri(punto), proprieta(...)/risultato(...), chiudi(); finisci().
class ScrittoreGeoJson
{
public:
    explicit ScrittoreGeoJson(QIODevice *dispositivo) : m_uscita(dispositivo) {}

    bool attivo() const { return m_uscita.attivo(); }
    // The collection's start; the properties' names: the input's columns, then the results'.
    // `epsg` names the coordinates' system (the `crs` member QGIS reads); none: longitude/latitude.
    void inizia(const QStringList &colonne, const QStringList &risultati, std::optional<int> epsg);
    // A Feature with its point, or with no geometry.
    void apri(std::optional<std::pair<double, double>> punto);
    // The input column `i`'s value, as text.
    void proprieta(std::size_t i, std::string_view byte, Codifica codifica);
    // The result `i`'s value: a number (empty: null) or a text.
    void risultato(std::size_t i, std::string_view valore, bool numerico, Codifica codifica);
    void chiudi();
    void finisci();
    void svuota() { m_uscita.svuota(); }
    const QString &errore() const { return m_uscita.errore(); }
    int numeroErrno() const { return m_uscita.numeroErrno(); }

private:
    Scrittore m_uscita;
    std::vector<std::string> m_chiaviColonne;   // "name": for each input column
    std::vector<std::string> m_chiaviRisultato; // the same for each result
    std::string m_feature;
    bool m_primaFeature = true;
    bool m_primaProprieta = true;
};

} // namespace batch
