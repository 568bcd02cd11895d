// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The three registry calls the About box needs, so that the search for the system-information
// program can be tested away from Windows. Names and values are ANSI bytes, as with the "A"
// functions of the Win32 API; roots, types and masks keep their Win32 numbers.
class Registro
{
public:
    using Chiave = std::uintptr_t; // an open key; a predefined root is one too

    static constexpr Chiave HkeyLocalMachine = 0x80000002u;
    static constexpr std::uint32_t RegSz = 1;
    static constexpr std::uint32_t RegDword = 4;

    virtual ~Registro() = default;

    // Opens `sottochiave` below `radice`; nothing when it does not exist or cannot be opened.
    virtual std::optional<Chiave> apri(Chiave radice, const std::string &sottochiave, std::uint32_t opzioni,
                                       std::uint32_t accesso) = 0;

    // Copies the value's data into `dati`, whose capacity `dimensione` gives; on success
    // `dimensione` becomes the number of bytes written and `tipo` the value's type. Fails when
    // the value is missing or longer than the buffer.
    virtual bool leggi(Chiave chiave, const std::string &nomeValore, std::uint32_t &tipo, unsigned char *dati,
                       std::uint32_t &dimensione) = 0;

    virtual void chiudi(Chiave chiave) = 0;
};

// Systems without a registry: every key is absent.
class RegistroAssente : public Registro
{
public:
    std::optional<Chiave> apri(Chiave radice, const std::string &sottochiave, std::uint32_t opzioni,
                               std::uint32_t accesso) override;
    bool leggi(Chiave chiave, const std::string &nomeValore, std::uint32_t &tipo, unsigned char *dati,
               std::uint32_t &dimensione) override;
    void chiudi(Chiave chiave) override;
};

// The registry of this system: Windows' own, elsewhere RegistroAssente.
std::unique_ptr<Registro> registroDiSistema();
