#include "support/DebugLog.h"

// Only warnings and worse by default: the debug lines cost a formatted string
// per XML lookup step and per object kind, and read as noise to users.
Q_LOGGING_CATEGORY(velmoraTrace, "velmora.trace", QtWarningMsg)
