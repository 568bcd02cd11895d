// SPDX-License-Identifier: GPL-3.0-or-later
#include "registro.h"

std::optional<Registro::Chiave> RegistroAssente::apri(Chiave, const std::string &, std::uint32_t, std::uint32_t)
{
    return std::nullopt;
}

bool RegistroAssente::leggi(Chiave, const std::string &, std::uint32_t &, unsigned char *, std::uint32_t &)
{
    return false;
}

void RegistroAssente::chiudi(Chiave)
{
}

#ifndef _WIN32
std::unique_ptr<Registro> registroDiSistema()
{
    return std::make_unique<RegistroAssente>();
}
#endif
