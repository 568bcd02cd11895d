// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// Skipped and refused input of the survey readers.
Q_DECLARE_LOGGING_CATEGORY(lcMisure)
