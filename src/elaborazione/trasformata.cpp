// SPDX-License-Identifier: GPL-3.0-or-later
#include "trasformata.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

namespace {
std::mutex &pianificatore()
{
    static std::mutex m;
    return m;
}
} // namespace

TrasformataReale::TrasformataReale(qsizetype n)
    : m_n(n)
{
    m_ingresso = fftw_alloc_real(static_cast<size_t>(n));
    fftw_complex *out = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
    m_uscita = out;
    if (!m_ingresso || !out) {
        fftw_free(m_ingresso);
        fftw_free(out);
        throw std::bad_alloc();
    }
    std::lock_guard lock(pianificatore());
    // FFTW_ESTIMATE: a window length is planned once per processing, measuring would cost more
    // than the few transforms of a short recording.
    m_piano = fftw_plan_dft_r2c_1d(static_cast<int>(n), m_ingresso, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
}

TrasformataReale::~TrasformataReale()
{
    {
        std::lock_guard lock(pianificatore());
        fftw_destroy_plan(static_cast<fftw_plan>(m_piano));
    }
    fftw_free(m_ingresso);
    fftw_free(m_uscita);
}

std::span<const std::complex<double>> TrasformataReale::uscita() const
{
    // fftw_complex is double[2], laid out as std::complex<double> (FFTW manual, 4.1.1).
    return {reinterpret_cast<const std::complex<double> *>(m_uscita), static_cast<size_t>(bins())};
}

void TrasformataReale::esegui()
{
    fftw_execute(static_cast<fftw_plan>(m_piano));
}

void TrasformataReale::ampiezze(std::span<double> out) const
{
    const auto *x = static_cast<const fftw_complex *>(m_uscita);
    const size_t k = std::min(out.size(), static_cast<size_t>(bins()));
    for (size_t i = 0; i < k; ++i)
        out[i] = std::sqrt(x[i][0] * x[i][0] + x[i][1] * x[i][1]);
}
