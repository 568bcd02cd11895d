// SPDX-License-Identifier: GPL-3.0-or-later
#include "scrittorecsv.h"

#include "errorefile.h"

#include <QIODevice>

#include <cerrno>

namespace batch {

// The buffer is allocated only with a device; without one attivo() is false.
Scrittore::Scrittore(QIODevice *dispositivo) : m_dispositivo(dispositivo)
{
    if (m_dispositivo)
        m_buffer.reset(new char[capacita]);
}

void Scrittore::svuota()
{
    // m_usati is reset even after a failed write, so the dropped bytes are never retried.
    if (m_usati > 0)
        scriviDiretto(m_buffer.get(), m_usati);
    m_usati = 0;
}

void Scrittore::scriviDiretto(const char *dati, std::size_t n)
{
    // After the first failure, every write is dropped, so the error kept is the first one.
    if (!m_errore.isEmpty())
        return;
    // Cleared so that the errno read after a short write belongs to this write.
    errno = 0;
    if (m_dispositivo->write(dati, static_cast<qint64>(n)) != static_cast<qint64>(n)) {
        m_errno = errno;
        m_errore = erroreFile::motivo(*m_dispositivo, m_errno, erroreFile::Accesso::Scrittura);
    }
}

} // namespace batch
