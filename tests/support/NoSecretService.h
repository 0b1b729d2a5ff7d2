#pragma once
#include <QByteArray>
#include <QtGlobal>

// While it lives, no session bus answers, so no secret service runs, whatever the machine has.
class NoSecretService {
public:
    NoSecretService() : m_wasSet(qEnvironmentVariableIsSet(kVariable)), m_bus(qgetenv(kVariable))
    {
        qputenv(kVariable, "unix:path=/nonexistent/bus");
    }
    ~NoSecretService()
    {
        if (m_wasSet)
            qputenv(kVariable, m_bus);
        else
            qunsetenv(kVariable);
    }
    NoSecretService(const NoSecretService&) = delete;
    NoSecretService& operator=(const NoSecretService&) = delete;

private:
    static constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
    bool m_wasSet;
    QByteArray m_bus;
};
