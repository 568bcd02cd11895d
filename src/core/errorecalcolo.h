// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

// A calculation that cannot give its result: a text that does not read as a number or a value
// that makes the formula undefined. It carries one short Italian line for the user.
class ErroreCalcolo : public std::exception
{
public:
    explicit ErroreCalcolo(QString messaggio) : m_messaggio(std::move(messaggio)) {}

    const QString &messaggio() const noexcept { return m_messaggio; }
    const char *what() const noexcept override { return "ErroreCalcolo"; }

private:
    QString m_messaggio;
};
