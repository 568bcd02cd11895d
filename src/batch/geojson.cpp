// SPDX-License-Identifier: GPL-3.0-or-later
#include "geojson.h"

#include "cp1252.h"

#include <charconv>
#include <cstdio>

namespace batch {

void scriviJson(std::string &uscita, std::string_view byte, Codifica codifica)
{
    uscita += '"';
    for (const char c : byte) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '"' || u == '\\') {
            uscita += '\\';
            uscita += c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            uscita += esc;
        } else if (u >= 0x80 && codifica == Codifica::Windows1252) {
            const char16_t w = cp1252::aUnicode(u);
            // A high byte is mapped to its code point and written as UTF-8. For example, 0xE9
            // becomes C3 A9, since 0xC0|(0xE9>>6) gives C3 and 0x80|(0xE9&0x3F) gives A9.
            if (w < 0x800) {
                uscita += static_cast<char>(0xC0 | (w >> 6));
                uscita += static_cast<char>(0x80 | (w & 0x3F));
            } else {
                uscita += static_cast<char>(0xE0 | (w >> 12));
                uscita += static_cast<char>(0x80 | ((w >> 6) & 0x3F));
                uscita += static_cast<char>(0x80 | (w & 0x3F));
            }
        } else {
            uscita += c;
        }
    }
    uscita += '"';
}

void ScrittoreGeoJson::inizia(const QStringList &colonne, const QStringList &risultati, std::optional<int> epsg)
{
    // Each column key is escaped and given its colon once here, so each row only appends it.
    for (const QString &nome : colonne) {
        std::string chiave;
        const QByteArray utf8 = nome.toUtf8();
        scriviJson(chiave, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), Codifica::Utf8);
        m_chiaviColonne.push_back(chiave + ':');
    }
    for (const QString &nome : risultati)
        m_chiaviRisultato.push_back('"' + nome.toStdString() + "\":");
    std::string testa = "{\"type\":\"FeatureCollection\",";
    // The crs member is written only when an EPSG code is given.
    if (epsg)
        testa += "\"crs\":{\"type\":\"name\",\"properties\":{\"name\":\"urn:ogc:def:crs:EPSG::"
                 + std::to_string(*epsg) + "\"}},";
    testa += "\"features\":[";
    m_uscita.scrivi(testa);
}

// One feature is built in m_feature and written whole by chiudi. The calls go inizia, then apri,
// the properties and chiudi for each row, then finisci.
void ScrittoreGeoJson::apri(std::optional<std::pair<double, double>> punto)
{
    std::string &f = m_feature;
    f.clear();
    // Every feature except the first is preceded by a comma.
    f += m_primaFeature ? "\n" : ",\n";
    m_primaFeature = false;
    m_primaProprieta = true;
    f += "{\"type\":\"Feature\",\"geometry\":";
    if (punto) {
        char numero[32];
        f += "{\"type\":\"Point\",\"coordinates\":[";
        // to_chars writes the shortest text that reads back to the same double. The first value of
        // the pair comes first, as GeoJSON puts x before y.
        f.append(numero, std::to_chars(numero, numero + sizeof numero, punto->first).ptr);
        f += ',';
        f.append(numero, std::to_chars(numero, numero + sizeof numero, punto->second).ptr);
        f += "]}";
    } else {
        // A row without a point still becomes a feature, with null geometry.
        f += "null";
    }
    f += ",\"properties\":{";
}

void ScrittoreGeoJson::proprieta(std::size_t i, std::string_view byte, Codifica codifica)
{
    if (!m_primaProprieta)
        m_feature += ',';
    m_primaProprieta = false;
    // `i` indexes the keys built by inizia, so it must be below the number of column names given
    // there.
    m_feature += m_chiaviColonne[i];
    scriviJson(m_feature, byte, codifica);
}

void ScrittoreGeoJson::risultato(std::size_t i, std::string_view valore, bool numerico, Codifica codifica)
{
    std::string &f = m_feature;
    if (!m_primaProprieta)
        f += ',';
    m_primaProprieta = false;
    f += m_chiaviRisultato[i];
    if (numerico) {
        // An empty numeric result becomes JSON null. Otherwise a decimal comma turns into a dot,
        // so "12,5" is written as 12.5.
        if (valore.empty()) {
            f += "null";
        } else {
            for (const char c : valore)
                f += c == ',' ? '.' : c;
        }
    } else {
        scriviJson(f, valore, codifica);
    }
}

void ScrittoreGeoJson::chiudi()
{
    // Closes the properties object and the feature object.
    m_feature += "}}";
    m_uscita.scrivi(m_feature);
}

void ScrittoreGeoJson::finisci()
{
    // With no features this writes "]}\n", an empty array. Otherwise the bracket goes on its own
    // line.
    m_uscita.scrivi(m_primaFeature ? "]}\n" : "\n]}\n");
}

} // namespace batch
