// SPDX-License-Identifier: GPL-3.0-or-later
// Windows only: the registry through advapi32.
#include "registro.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

HKEY comeHkey(Registro::Chiave chiave)
{
    // Windows sign-extends its predefined roots in 64-bit processes: map ours by name.
    if (chiave == Registro::HkeyLocalMachine)
        return HKEY_LOCAL_MACHINE;
    return reinterpret_cast<HKEY>(chiave);
}

class RegistroWindows : public Registro
{
public:
    std::optional<Chiave> apri(Chiave radice, const std::string &sottochiave, std::uint32_t opzioni,
                               std::uint32_t accesso) override
    {
        HKEY aperta = nullptr;
        LONG esito = RegOpenKeyExA(comeHkey(radice), sottochiave.c_str(), opzioni, accesso, &aperta);
        // Without administrator rights HKLM refuses write access to a program that declares
        // itself UAC-aware; the caller only reads, so ask again with the read rights alone.
        constexpr REGSAM soloLettura = KEY_READ;
        if (esito == ERROR_ACCESS_DENIED && (accesso & ~soloLettura) != 0)
            esito = RegOpenKeyExA(comeHkey(radice), sottochiave.c_str(), opzioni, accesso & soloLettura, &aperta);
        if (esito != ERROR_SUCCESS)
            return std::nullopt;
        return reinterpret_cast<Chiave>(aperta);
    }

    bool leggi(Chiave chiave, const std::string &nomeValore, std::uint32_t &tipo, unsigned char *dati,
               std::uint32_t &dimensione) override
    {
        DWORD tipoLetto = 0;
        DWORD byte = dimensione;
        const LONG esito = RegQueryValueExA(comeHkey(chiave), nomeValore.c_str(), nullptr, &tipoLetto, dati, &byte);
        dimensione = byte;
        if (esito != ERROR_SUCCESS)
            return false;
        tipo = tipoLetto;
        return true;
    }

    void chiudi(Chiave chiave) override { RegCloseKey(comeHkey(chiave)); }
};

} // namespace

std::unique_ptr<Registro> registroDiSistema()
{
    return std::make_unique<RegistroWindows>();
}
