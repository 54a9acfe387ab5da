#pragma once
// Developer traces (the XML lookup walk, sizes objects settle on) go to this
// category, which is off unless asked for:
//   QT_LOGGING_RULES="velmora.trace=true" velmora
// Warnings about the user's files stay on qWarning and always show.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(velmoraTrace)
