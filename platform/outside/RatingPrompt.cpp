/*
 * Decides when to ask for a store rating and records the answer. Launch, foreground and
 * significant-event calls bump counters in the settings store, then promptIfDue checks the
 * caller's permission, an open prompt, the store link and isDue's thresholds. It then shows the
 * test presenter or a dialog over the window, whose buttons lead to rate, remindLater or decline;
 * those persist flags that isDue reads back.
 */
#include "platform/outside/RatingPrompt.h"

#include "platform/Log.h"
#include "platform/SharedInstance.h"
#include "platform/Sharing.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <memory>

namespace {
const QString kUses = QStringLiteral("RatingPrompt/uses");
const QString kEvents = QStringLiteral("RatingPrompt/significantEvents");
const QString kFirstUse = QStringLiteral("RatingPrompt/firstUse");
const QString kRemindAfter = QStringLiteral("RatingPrompt/remindAfter");
const QString kDeclined = QStringLiteral("RatingPrompt/declined");
const QString kRated = QStringLiteral("RatingPrompt/rated");

}

RatingPrompt& RatingPrompt::shared()
{
    return *SharedInstance<RatingPrompt>::get([] { return new RatingPrompt(); });
}

void RatingPrompt::resetForTesting() { SharedInstance<RatingPrompt>::reset(); }

qint64 RatingPrompt::uses() const { return UserDefaults::standard().integerForKey(kUses); }

qint64 RatingPrompt::significantEvents() const { return UserDefaults::standard().integerForKey(kEvents); }

void RatingPrompt::countUse()
{
    UserDefaults& d = UserDefaults::standard();
    // The first use is stamped once, as ISO UTC text; later calls keep it, so the day count runs
    // from the first use.
    if (!d.hasKey(kFirstUse))
        d.setObject(kFirstUse, now().toString(Qt::ISODate));
    d.incrementInteger(kUses);
}

void RatingPrompt::appLaunched(bool canPrompt)
{
    countUse();
    promptIfDue(canPrompt);
}

void RatingPrompt::appEnteredForeground(bool canPrompt)
{
    countUse();
    promptIfDue(canPrompt);
}

void RatingPrompt::userDidSignificantEvent(bool canPrompt)
{
    UserDefaults::standard().incrementInteger(kEvents);
    promptIfDue(canPrompt);
}

bool RatingPrompt::isDue() const
{
    // Debug mode skips every check below, even a recorded decline or rating.
    if (m_debug)
        return true;
    const UserDefaults& d = UserDefaults::standard();
    if (d.boolForKey(kDeclined) || d.boolForKey(kRated))
        return false;
    const QDateTime firstUse = QDateTime::fromString(d.stringForKey(kFirstUse), Qt::ISODate);
    // A missing or unreadable first-use stamp does not hold the prompt back. Example: with 30 days
    // set, a first use 29 days ago gives 2505600 s, under 2592000, so the prompt is not yet due.
    if (firstUse.isValid() && firstUse.secsTo(now()) < m_daysUntilPrompt * 86400)
        return false;
    if (uses() < m_usesUntilPrompt)
        return false;
    // A negative threshold (the default -1) turns the event check off.
    if (m_eventsUntilPrompt >= 0 && significantEvents() < m_eventsUntilPrompt)
        return false;
    const QDateTime remindAfter = QDateTime::fromString(d.stringForKey(kRemindAfter), Qt::ISODate);
    // With no reminder date set the prompt is due; otherwise it is due from that moment on.
    return !remindAfter.isValid() || now() >= remindAfter;
}

void RatingPrompt::promptIfDue(bool canPrompt)
{
    // Without the app's id the store link leads nowhere: there is nothing to ask for.
    if (!canPrompt || m_showing || !hasStoreLink() || !isDue())
        return;
    if (m_presenter)
        m_presenter();
    else
        showDialog();
}

QUrl RatingPrompt::storeReviewUrl() const { return Sharing::storeAppPageUrl(m_appStoreID); }

bool RatingPrompt::hasStoreLink() const { return !storeReviewUrl().isEmpty(); }

void RatingPrompt::setWindow(QWidget* window)
{
    m_window = window;
    if (m_window && m_waitingForWindow) {
        m_waitingForWindow = false;
        // A prompt held back for lack of a window is checked again now; canPrompt is passed as
        // true because the earlier call already allowed it.
        promptIfDue(true);
    }
}

void RatingPrompt::rate()
{
    const QUrl link = storeReviewUrl();
    if (link.isEmpty())
        return;
    // Marked rated before the page is opened, so isDue stays false from then on whatever openUrl
    // does.
    UserDefaults::standard().setBool(kRated, true);
    QDesktopServices::openUrl(link);
}

void RatingPrompt::remindLater()
{
    // Example: with the default 1 day, the reminder date is now plus 86400 s, compared later
    // against the current UTC time.
    UserDefaults::standard().setObject(
        kRemindAfter, now().addSecs(static_cast<qint64>(m_daysBeforeReminding * 86400)).toString(Qt::ISODate));
}

void RatingPrompt::decline() { UserDefaults::standard().setBool(kDeclined, true); }

void RatingPrompt::showDialog()
{
    // Without a widget application there is no dialog to show, and nothing is left waiting either.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!m_window) {
        m_waitingForWindow = true;
        return;
    }
    // A child of the window: the window manager keeps it above the window, and it opens centred on it.
    auto* box = new QMessageBox(m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QApplication::applicationDisplayName());
    // The name comes from the string table: shown as written.
    box->setTextFormat(Qt::PlainText);
    box->setText(QApplication::tr("If you enjoy %1, would you mind taking a moment to rate it?")
                     .arg(QApplication::applicationDisplayName()));
    QPushButton* rateButton = box->addButton(QApplication::tr("Rate It Now"), QMessageBox::AcceptRole);
    QPushButton* laterButton = box->addButton(QApplication::tr("Remind Me Later"), QMessageBox::RejectRole);
    box->addButton(QApplication::tr("No, Thanks"), QMessageBox::DestructiveRole);
    // Set before opening so promptIfDue shows no second dialog while this one is up.
    m_showing = true;
    QObject::connect(box, &QMessageBox::finished, box, [this, box, rateButton, laterButton](int) {
        m_showing = false;
        if (box->clickedButton() == rateButton)
            rate();
        else if (box->clickedButton() == laterButton)
            remindLater();
        else
            decline();
    });
    box->open();
}
