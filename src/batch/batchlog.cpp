// SPDX-License-Identifier: GPL-3.0-or-later
#include "batchlog.h"

// Only warnings and more severe messages show unless filter rules change it.
Q_LOGGING_CATEGORY(lcBatch, "dr.batch", QtWarningMsg)
