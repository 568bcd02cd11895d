#include "batchlog.h"

Q_LOGGING_CATEGORY(lcBatch, "dr.batch", QtWarningMsg)
