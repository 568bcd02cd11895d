// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry for the SAC reader: any bytes either give one channel or an error that says
// why; the header-only reading agrees with the full one.
#include "lettoriregistrazioni.h"

#include <QLoggingCategory>

#include <cmath>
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
    LettoreSac lettore;
    std::vector<CanaleLetto> canali;
    if (!lettore.parse(bytes, canali)) {
        if (lettore.errorString().isEmpty())
            std::abort(); // a failure must say why
        return 0;
    }
    if (canali.size() != 1)
        std::abort();
    const CanaleLetto &c = canali.front();
    if (qint64(c.campioni.size()) != c.canale.campioni || !(c.canale.frequenza > 0.0))
        std::abort();
    for (float v : c.campioni) {
        if (!std::isfinite(v))
            std::abort();
    }
    LettoreSac intestazione;
    intestazione.setSoloIntestazioni(true);
    std::vector<CanaleLetto> elenco;
    if (!intestazione.parse(bytes, elenco) || elenco.size() != 1 || elenco[0].canale.campioni != c.canale.campioni
        || elenco[0].canale.inizio != c.canale.inizio || !elenco[0].campioni.empty())
        std::abort();
    return 0;
}
