// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry for the miniSEED reader: any bytes either give channels or an error that
// says why; the header-only reading agrees with the full one, and whatever reads goes through
// the choice of components and the common span.
#include "lettoriregistrazioni.h"

#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A refusal per input would slow the fuzzer down to the terminal's pace.
    QLoggingCategory::setFilterRules(QStringLiteral("dr.registrazioni.warning=false\ndr.registrazioni.info=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    LettoreMiniSeed lettore;
    std::vector<CanaleLetto> canali;
    if (!lettore.parse(bytes, canali)) {
        if (lettore.errorString().isEmpty())
            std::abort(); // a failure must say why
        return 0;
    }
    LettoreMiniSeed intestazioni;
    intestazioni.setSoloIntestazioni(true);
    std::vector<CanaleLetto> elenco;
    if (!intestazioni.parse(bytes, elenco) || elenco.size() != canali.size())
        std::abort(); // the inspection must agree with the reading
    for (size_t i = 0; i < canali.size(); ++i) {
        const CanaleLetto &c = canali[i];
        if (c.campioni.empty() || qint64(c.campioni.size()) != c.canale.campioni || !(c.canale.frequenza > 0.0)
            || elenco[i].canale.campioni != c.canale.campioni || elenco[i].canale.codice != c.canale.codice
            || !elenco[i].campioni.empty())
            std::abort();
    }
    const LetturaRegistrazione r = componiRegistrazione(std::move(canali), {});
    if (r.registrazione.has_value() == !r.errore.isEmpty())
        std::abort(); // either a recording or the reason
    if (r.registrazione) {
        const Registrazione &reg = *r.registrazione;
        if (reg.zne[1].size() != reg.zne[0].size() || reg.zne[2].size() != reg.zne[0].size() || reg.campioni() < 2)
            std::abort();
    }
    return 0;
}
