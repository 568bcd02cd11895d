// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

class QIODevice;

namespace batch {

// Bytes on their way to a device, written in large blocks. The first write error is kept and
// the bytes after it are dropped.
class Scrittore
{
public:
    static constexpr std::size_t capacita = std::size_t(1) << 20;

    explicit Scrittore(QIODevice *dispositivo);

    bool attivo() const { return m_dispositivo != nullptr; }

    // Room for `n` bytes at the returned pointer; commit them with avanza().
    char *spazio(std::size_t n)
    {
        if (m_usati + n > capacita)
            svuota();
        if (n > capacita) {
            m_grande.resize(n);
            return m_grande.data();
        }
        return m_buffer.get() + m_usati;
    }
    void avanza(char *fine)
    {
        if (!m_grande.empty()) {
            scriviDiretto(m_grande.data(), static_cast<std::size_t>(fine - m_grande.data()));
            m_grande.clear();
            return;
        }
        m_usati = static_cast<std::size_t>(fine - m_buffer.get());
    }
    void scrivi(std::string_view byte)
    {
        char *p = spazio(byte.size());
        std::memcpy(p, byte.data(), byte.size());
        avanza(p + byte.size());
    }
    void svuota();
    // Why the first write failed, in Italian; empty while none did.
    const QString &errore() const { return m_errore; }
    // errno right after that failure.
    int numeroErrno() const { return m_errno; }

private:
    void scriviDiretto(const char *dati, std::size_t n);

    QIODevice *m_dispositivo;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_usati = 0;
    std::vector<char> m_grande;
    QString m_errore;
    int m_errno = 0;
};

inline bool daVirgolettare(std::string_view campo, char separatore)
{
    for (const char c : campo) {
        if (c == separatore || c == '"' || c == '\n' || c == '\r')
            return true;
    }
    return false;
}

// A field written into a CSV record at `p`, quoted when it must be (room: twice its size and 2).
inline char *scriviCampo(char *p, std::string_view campo, char separatore)
{
    if (!daVirgolettare(campo, separatore)) {
        std::memcpy(p, campo.data(), campo.size());
        return p + campo.size();
    }
    *p++ = '"';
    for (const char c : campo) {
        if (c == '"')
            *p++ = '"';
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

} // namespace batch
