// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// Refused input of the recording readers, and what libmseed says while it reads.
Q_DECLARE_LOGGING_CATEGORY(lcRegistrazioni)
