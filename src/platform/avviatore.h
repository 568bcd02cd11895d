// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Starting other programs, behind a seam so that tests can record instead of starting.
class Avviatore
{
public:
    virtual ~Avviatore() = default;

    // Starts the program at `programma`, with no arguments and no shell, without waiting for
    // it. False when it could not be started.
    virtual bool avvia(const QString &programma) = 0;
    // Whether `file` names an existing file.
    virtual bool esiste(const QString &file) const = 0;
    // The full path of the executable `nome` found on PATH, or empty.
    virtual QString cercaNelPath(const QString &nome) const = 0;
};

class AvviatoreSistema : public Avviatore
{
public:
    bool avvia(const QString &programma) override;
    bool esiste(const QString &file) const override;
    QString cercaNelPath(const QString &nome) const override;
};
