// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writes a whole file through a temporary one, so that a failed write leaves an existing file
// as it was. Returns the reason of a failure, for the user.
std::optional<QString> scriviFileSicuro(const QString &percorso, const QByteArray &contenuto);
