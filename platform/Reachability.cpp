/*
 * Tracks whether one host can be reached and emits reachabilityChanged when the status changes.
 * The status starts as a guess from the network interfaces. startNotifier then follows
 * NetworkManager through QNetworkInformation, or a state a test set, or else probes the host with
 * a TCP connection on a repeating timer, each attempt bounded by a single-shot timeout. At most
 * one probe socket is out at a time; the connected, error and timeout paths each release it and
 * set the status, and stopNotifier tears all of it down.
 */
#include "platform/Reachability.h"

#include "platform/Log.h"
#include "platform/ServiceAddress.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QTcpSocket>

namespace {
// Process-wide test settings, read when an object is built and when it starts, so they must be set
// before.
bool g_probeOnly = false;
int g_probeIntervalMs = 5000;
Reachability::SystemNetwork g_systemNetwork = Reachability::SystemNetwork::Real;
// Shorter than the default interval, so a probe usually ends before the next tick.
constexpr int kProbeTimeoutMs = 3000;
}

Reachability::Reachability(const QString& hostAndPort, QObject* parent) : QObject(parent)
{
    // "myhost:8080" gives host "myhost" and port 8080; a port that does not parse, or a colon at
    // the start, leaves the whole text as the host with the default port.
    const qsizetype colon = hostAndPort.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint port = colon > 0 ? hostAndPort.mid(colon + 1).toUInt(&ok) : 0;
    if (ok && port > 0 && port < 65536) {
        m_host = hostAndPort.left(colon);
        m_port = static_cast<quint16>(port);
    } else {
        m_host = hostAndPort;
    }
    init();
}

Reachability::Reachability(const QString& host, quint16 port, QObject* parent)
    : QObject(parent),
      m_host(host),
      m_port(port)
{
    init();
}

void Reachability::init()
{
    m_probeTimer.setSingleShot(false);
    connect(&m_probeTimer, &QTimer::timeout, this, &Reachability::probe);
    m_timeout.setSingleShot(true);
    // The socket's handlers are disconnected first, so none of them runs during the abort and
    // clears m_socket a second time.
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // The attempt is given up, and the next probe may start.
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket->deleteLater();
            m_socket = nullptr;
        }
        setStatus(NotReachable);
    });
    // An object that was never started still answers with this guess.
    m_status = interfaceGuess();
}

Reachability::~Reachability() { stopNotifier(); }

void Reachability::setProbeOnlyForTesting(bool probeOnly) { g_probeOnly = probeOnly; }
void Reachability::setProbeIntervalForTesting(int milliseconds) { g_probeIntervalMs = milliseconds; }
void Reachability::setSystemNetworkForTesting(SystemNetwork network) { g_systemNetwork = network; }

Reachability::NetworkStatus Reachability::interfaceGuess() const
{
    // A host on this machine reads as reachable from the start; its probe settles the question.
    if (ServiceAddress::isLoopbackHost(m_host))
        return ReachableViaWiFi;
    if (g_systemNetwork != SystemNetwork::Real)
        return g_systemNetwork == SystemNetwork::Online ? ReachableViaWiFi : NotReachable;
    const auto interfaces = QNetworkInterface::allInterfaces();
    // Any interface that is up, running and not loopback counts, whatever its kind.
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack))
            return ReachableViaWiFi;
    }
    return NotReachable;
}

bool Reachability::startNotifier()
{
    // Starting twice changes nothing; only stopNotifier clears m_running.
    if (m_running)
        return true;
    m_running = true;
    // NetworkManager's backend only: it asks the system bus, where the GIO backend loads GIO and its modules and,
    // without a session bus, forks a D-Bus launch. Without NetworkManager the probe below does the work. The
    // system's state says nothing of a host on this machine (it reads offline where no network is up): the probe
    // of that host's port is the answer there.
    if (!g_probeOnly && !ServiceAddress::isLoopbackHost(m_host)) {
        if (g_systemNetwork != SystemNetwork::Real) {
            m_followsStandIn = true;
            followSystem();
            return true;
        }
        // When the backend cannot load or reports Unknown, the code falls through to probing.
        if (QNetworkInformation::loadBackendByName(QStringLiteral("networkmanager"))) {
            QNetworkInformation* info = QNetworkInformation::instance();
            if (info && info->reachability() != QNetworkInformation::Reachability::Unknown) {
                m_system = info;
                connect(info, &QNetworkInformation::reachabilityChanged, this, &Reachability::followSystem);
                connect(info, &QNetworkInformation::transportMediumChanged, this, &Reachability::followSystem);
                followSystem();
                return true;
            }
        }
    }
    // Probing at once keeps the status from waiting a full interval.
    probe();
    m_probeTimer.start(g_probeIntervalMs);
    return true;
}

void Reachability::stopNotifier()
{
    m_running = false;
    m_probeTimer.stop();
    m_timeout.stop();
    if (m_system)
        disconnect(m_system, nullptr, this, nullptr);
    m_system = nullptr;
    m_followsStandIn = false;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

// Anything but Online, Unknown included, reads as not reachable; a cellular medium is reported as
// WWAN, every other one as WiFi.
void Reachability::followSystem()
{
    if (m_followsStandIn) {
        setStatus(g_systemNetwork == SystemNetwork::Online ? ReachableViaWiFi : NotReachable);
        return;
    }
    if (!m_system)
        return;
    if (m_system->reachability() != QNetworkInformation::Reachability::Online) {
        setStatus(NotReachable);
        return;
    }
    setStatus(m_system->transportMedium() == QNetworkInformation::TransportMedium::Cellular ? ReachableViaWWAN
                                                                                            : ReachableViaWiFi);
}

void Reachability::probe()
{
    // A tick that comes while a probe is still out leaves that probe to finish.
    if (m_socket)
        return; // the previous probe is still out
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        m_timeout.stop();
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
        setStatus(ReachableViaWiFi);
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        m_timeout.stop();
        m_socket->disconnect(this);
        m_socket->deleteLater();
        m_socket = nullptr;
        setStatus(NotReachable);
    });
    m_timeout.start(kProbeTimeoutMs);
    m_socket->connectToHost(m_host, m_port);
}

// Only a change is logged and signalled, so repeated probe results stay silent.
void Reachability::setStatus(NetworkStatus status)
{
    if (status == m_status)
        return;
    qCInfo(lcPlatform) << "network reachability" << status;
    m_status = status;
    emit reachabilityChanged();
}
