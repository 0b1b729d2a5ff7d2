/*
 * Installs keep as Qt's message handler while the object lives and points g_keeping at it, so
 * warnings land in its lines.
 */
#include "support/KeptWarnings.h"

namespace {
KeptWarnings* g_keeping = nullptr;

void keep(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Other message types are dropped, not passed to the previous handler.
    if (type == QtWarningMsg && g_keeping)
        g_keeping->lines << message;
}
}

KeptWarnings::KeptWarnings() : m_previous(qInstallMessageHandler(keep)) { g_keeping = this; }

KeptWarnings::~KeptWarnings()
{
    qInstallMessageHandler(m_previous);
    g_keeping = nullptr;
}
