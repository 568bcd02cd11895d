// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// Skipped and malformed lines of a batch input.
Q_DECLARE_LOGGING_CATEGORY(lcBatch)
