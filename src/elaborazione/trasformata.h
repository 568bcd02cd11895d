// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <complex>
#include <span>

// A real-to-complex FFT of one length, behind FFTW: the plan is made once and executed for every
// window. Plans are made under a lock (FFTW's planner is not thread-safe); executing is, so each
// thread keeps its own object, whose buffers belong to it alone.
class TrasformataReale
{
public:
    explicit TrasformataReale(qsizetype n);
    ~TrasformataReale();
    TrasformataReale(const TrasformataReale &) = delete;
    TrasformataReale &operator=(const TrasformataReale &) = delete;

    qsizetype lunghezza() const { return m_n; }
    qsizetype bins() const { return m_n / 2 + 1; } // 0 Hz to Nyquist

    // Where the caller writes the n samples before esegui().
    std::span<double> ingresso() { return {m_ingresso, static_cast<size_t>(m_n)}; }
    // The n/2 + 1 complex coefficients after esegui(), unnormalised.
    std::span<const std::complex<double>> uscita() const;

    void esegui();
    // |X_k| for the first out.size() bins.
    void ampiezze(std::span<double> out) const;

private:
    qsizetype m_n = 0;
    double *m_ingresso = nullptr;
    void *m_uscita = nullptr; // fftw_complex[n/2 + 1]
    void *m_piano = nullptr;  // fftw_plan
};
