#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkInformation;
class QTcpSocket;

// Whether a host can be reached. Follows NetworkManager where it runs, else probes the host with a timed TCP
// connection every few seconds; a host on this machine is always probed, since it answers without any network.
// Reports every change with reachabilityChanged() on the main thread, and answers its status at any time: from the
// start a machine without any network reads as not reachable.
class Reachability : public QObject {
    Q_OBJECT
public:
    enum NetworkStatus { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    // The system's own view of the network: the machine's, or for tests one that stands in for it.
    enum class SystemNetwork { Real, Offline, Online };

    // "host" or "host:port" (port 443 when none is given).
    explicit Reachability(const QString& hostAndPort, QObject* parent = nullptr);
    Reachability(const QString& host, quint16 port, QObject* parent = nullptr);
    ~Reachability() override;

    bool startNotifier();
    void stopNotifier();
    NetworkStatus currentReachabilityStatus() const { return m_status; }
    const QString& host() const { return m_host; }
    quint16 port() const { return m_port; }
    bool usesSystemInformation() const { return m_system != nullptr || m_followsStandIn; }

    // Tests: probe the host directly, and how often.
    static void setProbeOnlyForTesting(bool probeOnly);
    static void setProbeIntervalForTesting(int milliseconds);
    // Tests: the system's network state, in place of the interfaces and NetworkManager of the machine the tests run
    // on (Offline: no interface up and NetworkManager offline; Online: one up and online). Real undoes it.
    static void setSystemNetworkForTesting(SystemNetwork network);

signals:
    void reachabilityChanged();

private:
    void init();
    void setStatus(NetworkStatus status);
    void followSystem();
    void probe();
    NetworkStatus interfaceGuess() const;

    QString m_host;
    quint16 m_port = 443;
    NetworkStatus m_status = NotReachable;
    QNetworkInformation* m_system = nullptr;
    QTimer m_probeTimer;
    QTimer m_timeout;
    QTcpSocket* m_socket = nullptr;
    bool m_running = false;
    bool m_followsStandIn = false; // follows the system state a test set in place of the machine's
};
