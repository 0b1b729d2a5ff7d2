#pragma once
#include <QStringList>
#include <QtMessageHandler>

// The warnings logged while it stands, for a test to read. The message handler before it comes back when it goes,
// also when a failed assertion leaves the test early. One at a time.
class KeptWarnings {
public:
    KeptWarnings();
    ~KeptWarnings();
    KeptWarnings(const KeptWarnings&) = delete;
    KeptWarnings& operator=(const KeptWarnings&) = delete;

    QStringList lines;

private:
    QtMessageHandler m_previous = nullptr;
};
