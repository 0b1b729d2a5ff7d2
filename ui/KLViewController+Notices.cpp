// Notices, alerts with the clear confirmation, the network flag and the button sound.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "config/Settings.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Log.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NoticeBar.h"
#include "services/GoogleTranslateAPI.h"

#include <QApplication>
#include <QMessageBox>

namespace {
// Without a configurator of its own the controller falls back to the shared instance for every
// localized string.
QString localized(const KLConfigurator* configurator, const QString& key)
{
    return configurator ? configurator->localize(key) : KLConfigurator::sharedInstance()->localize(key);
}

QFont noticeFont()
{
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPointSizeF(12);
    return font;
}

// White text on a coloured bar: every named style of the screen has this shape.
std::function<NoticeStyle(NoticeStyle)> whiteOn(QColor barColor, NoticeStyle::Entrance entrance)
{
    // The style NoticeBar passes in is a copy; only colours, font, offset and entrance change, and
    // any other field stays as it was.
    return [barColor, entrance](NoticeStyle style) {
        style.barColor = barColor;
        style.textColor = Qt::white;
        style.font = noticeFont();
        style.textOffset = 1.0;
        style.entrance = entrance;
        return style;
    };
}
}

// Both styles serve the StatusBarInStyles placement: green for Done, orange for every other shown
// notice.
void KLViewController::statusBarNotificationStyles()
{
    NoticeBar& bar = NoticeBar::shared();
    bar.registerStyle(QStringLiteral("whiteOnGreen"),
                      whiteOn(QColor::fromRgbF(0.0, 1.0, 0.0), NoticeStyle::Entrance::Bounce));
    bar.registerStyle(QStringLiteral("whiteOnOrange"),
                      whiteOn(QColor::fromRgbF(1.0, 0.5, 0.0), NoticeStyle::Entrance::Bounce));
}

void KLViewController::statusBarNotificationStyles(const QColor& color)
{
    // SBStyle2 carries the Done notice in the StatusBarAndTranslateButton placement, in whatever
    // colour is given here.
    NoticeBar::shared().registerStyle(QStringLiteral("SBStyle2"), whiteOn(color, NoticeStyle::Entrance::SlideDown));
}

void KLViewController::showNotificationWithMessage(const QString& key)
{
    const QString text = localized(m_configurator, key);
    NoticeBar& bar = NoticeBar::shared();
    // The host is set again at each notice so the bar shows over the window that holds this view
    // now.
    if (view())
        bar.setHost(view()->window());
    // The keys are compared before localization, so these checks hold in every language.
    const bool translating = key == QLatin1String("Translating");
    const bool done = key == QLatin1String("Done");
    // Example: under Labels, "Translating" and "Done" show nothing, while "Listening" goes into
    // both labels.
    switch (EditionTraits::current().showsNoticesIn) {
    case EditionTraits::NoticePlace::StatusBarAndTranslateButton:
        if (translating) {
            if (m_btnTranslate)
                m_btnTranslate->setText(text);
        } else if (done) {
            bar.showNotice(text, QStringLiteral("SBStyle2"), 1.0);
        } else {
            bar.showNotice(text);
        }
        break;
    case EditionTraits::NoticePlace::StatusBarInStyles:
        if (done)
            bar.showNotice(text, QStringLiteral("whiteOnGreen"), 1.0);
        else if (!translating)
            bar.showNotice(text, QStringLiteral("whiteOnOrange"));
        break;
    case EditionTraits::NoticePlace::Labels:
        if (!translating && !done) {
            if (m_lblNotification)
                m_lblNotification->setText(text);
            if (m_lblNotificationInAccessory)
                m_lblNotificationInAccessory->setText(text);
        }
        break;
    case EditionTraits::NoticePlace::ListenButton:
        if (!translating && !done) {
            if (m_btnListen)
                m_btnListen->setText(text);
            if (m_lblNotificationInAccessory)
                m_lblNotificationInAccessory->setText(text);
        }
        break;
    case EditionTraits::NoticePlace::None:
        break;
    }
}

void KLViewController::dismissNotification()
{
    // Clearing reads its own flag, apart from showsNoticesIn, and StatusBarInStyles clears nothing
    // here.
    switch (EditionTraits::current().clearsNoticesFrom) {
    case EditionTraits::NoticePlace::StatusBarAndTranslateButton:
        if (m_btnTranslate)
            m_btnTranslate->setText(localized(m_configurator, QStringLiteral("Translate")));
        NoticeBar::shared().dismiss();
        break;
    case EditionTraits::NoticePlace::Labels:
        if (m_lblNotification)
            m_lblNotification->setText(QString());
        if (m_lblNotificationInAccessory)
            m_lblNotificationInAccessory->setText(QString());
        break;
    case EditionTraits::NoticePlace::ListenButton:
        if (m_btnListen)
            m_btnListen->setText(localized(m_configurator, QStringLiteral("Start")));
        if (m_lblNotificationInAccessory)
            m_lblNotificationInAccessory->setText(QString());
        break;
    case EditionTraits::NoticePlace::StatusBarInStyles:
    case EditionTraits::NoticePlace::None:
        break;
    }
}

QMessageBox* KLViewController::alertWithMessage(const QString& message, const QString& title)
{
    const QString shownTitle = localized(m_configurator, title);
    const QString shownMessage = localized(m_configurator, message);
    const QString ok = localized(m_configurator, QStringLiteral("OK"));
    // The raw title is compared with the localized word for Clear; only then does the alert get
    // Cancel and OK and route the pressed index to alertView.
    if (EditionTraits::current().clearConfirmation != EditionTraits::ClearConfirmation::None
        && title == localized(m_configurator, QStringLiteral("Clear"))) {
        // The guarded pointer lets a controller destroyed before the answer skip the callback.
        QPointer<KLViewController> self(this);
        QMessageBox* alert = Alert::show(view(), shownTitle, shownMessage,
                                         localized(m_configurator, QStringLiteral("Cancel")), {ok}, [self](int index) {
                                             if (self)
                                                 self->alertView(nullptr, index);
                                         });
        alert->setProperty("confirmsClear", true);
        return alert;
    }
    // Every other alert has the single OK button and no callback.
    return Alert::show(view(), shownTitle, shownMessage, ok);
}

void KLViewController::alertView(QMessageBox*, int buttonIndex)
{
    // Only index 1 acts; every other index leaves the text alone.
    if (buttonIndex != 1)
        return;
    using Clear = EditionTraits::ClearConfirmation;
    const Clear clear = EditionTraits::current().clearConfirmation;
    // One mode empties the active view and starts a new pair; the other empties it and stores the
    // cleared side. With no confirmation mode nothing happens.
    if (clear == Clear::ClearsAndStartsNewPair) {
        if (m_activeTextView)
            m_activeTextView->setPlainText(QString());
        prepareForNewNode(nullptr);
    } else if (clear == Clear::ClearsActiveSide) {
        if (m_activeTextView)
            m_activeTextView->setPlainText(QString());
        storeClearedSide();
    }
}

void KLViewController::watchNetwork()
{
    // Any earlier monitor is dropped first, so a second call replaces it.
    m_internetReachable.reset();
    const QString configured = Settings::get(Settings::reachabilityHost).trimmed();
    const QUrl service = GoogleTranslateAPI::serviceUrl();
    // A configured host wins over the translation service's host.
    if (!configured.isEmpty()) {
        m_internetReachable = std::make_unique<Reachability>(configured);
    } else if (service.isValid()) {
        // Example: an https service address with no port is watched on port 443 and an http one on
        // 80, while an explicit port is kept.
        const int defaultPort = service.scheme() == QLatin1String("http") ? 80 : 443;
        m_internetReachable =
            std::make_unique<Reachability>(service.host(), static_cast<quint16>(service.port(defaultPort)));
    }
    // With no configured host and no valid service address no monitor is made, and nothing is
    // connected or started.
    if (m_internetReachable) {
        m_notificationConnections << connect(m_internetReachable.get(), &Reachability::reachabilityChanged, this,
                                             &KLViewController::checkNetworkStatus);
        m_internetReachable->startNotifier();
    }
    // The monitor's status is known from the start: a machine that starts offline reads offline at once.
    checkNetworkStatus();
}

void KLViewController::checkNetworkStatus()
{
    // No monitor: the translation address is refused, and the request's own failure names the setting.
    m_noInternet =
        m_internetReachable && m_internetReachable->currentReachabilityStatus() == Reachability::NotReachable;
}

void KLViewController::playSoundEffect(const QString& name)
{
    // With sound effects off nothing is played or loaded.
    if (!Settings::get(Settings::soundEffects))
        return;
    // The player is kept in a member so that it outlives this call while it plays.
    m_player = SoundPlayer::withBundleSound(name, QStringLiteral("mp3"));
    if (m_player)
        m_player->play();
}

void KLViewController::showAlert() { qCInfo(lcUi) << "hi"; }
