// The hand-over to the settings screen: its preparation, its end, its section headers and its button rows.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "config/Settings.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/ui/Images.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/Popover.h"
#include "ui/ConversationTableModel.h"

#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QImageReader>
#include <QScrollArea>
#include <QUrl>

namespace {
// The schema's sections that get headers of their own.
const QString kLogoSection = QStringLiteral("AppLogo");
const QString kStyledSection = QStringLiteral("SpreadTheWord");

// One row of the settings screen that runs an action; closesFirst means the settings screen is
// dismissed before the action runs.
struct ButtonRow {
    const char* key;
    bool closesFirst;
};

// In the order the keys are compared.
constexpr ButtonRow kButtonRows[] = {
    {"GiftApp", false},           {"TellFriend", true},         {"GoToWebiste", false},
    {"GoToFacebookPage", false},  {"FollowUsOnTwitter", false}, {"RateApp", true},
    {"YourOpinion", true},        {"ShareAppOnEmail", true},    {"ShareAppOnSMS", true},
    {"ShareAppOnWhatsApp", true}, {"ShareAppOnFacebook", true}, {"ShareAppOnTwitter", true},
    {"MoreApps", true},
};

// The rows that open an address of the configuration, with the key that holds it.
QString linkKeyOf(const QString& buttonKey)
{
    // Only these three rows map to a configuration key; the empty result for any other key is how
    // callers tell link rows apart.
    if (buttonKey == QLatin1String("GoToWebiste"))
        return QStringLiteral("SupportWebsiteURL");
    if (buttonKey == QLatin1String("GoToFacebookPage"))
        return QStringLiteral("FacebookPage");
    if (buttonKey == QLatin1String("FollowUsOnTwitter"))
        return QStringLiteral("TwitterPage");
    return QString();
}

// A configured address the desktop can open; empty for an empty value or one that names no scheme.
QUrl openableLink(const QString& value)
{
    // The value must parse in strict mode and name a scheme. A bare host name without a scheme
    // parses but has no scheme, so it gives an empty URL.
    const QUrl url(value.trimmed(), QUrl::StrictMode);
    if (value.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return {};
    return url;
}
}

// The settings button opens the Settings segue with itself as sender; prepareForSegue then hands
// the destination to prepareSettings.
void KLViewController::connectSettingsAndTable()
{
    if (m_btnSettings)
        connect(m_btnSettings, &QAbstractButton::clicked, this,
                [this] { performSegueWithIdentifier(QStringLiteral("Settings"), m_btnSettings); });
    // The conversation table's rows follow the history; its bubbles are drawn by the chat-bubble delegate. The
    // scenes carry it for the edition that lists the exchange as a conversation; the others keep it hidden.
    const bool converses = EditionTraits::current().translatesAsConversation;
    // Editions that do not converse keep the table hidden and never attach the history to it.
    if (m_tblMessages)
        m_tblMessages->setVisible(converses);
    // A hidden list still lays out every row it is given: the table gets the history only where it is shown.
    if (m_tblMessages && m_nodeManager && converses)
        ConversationTableModel::attach(m_tblMessages, m_nodeManager);
}

// The destination is stored even when it is not a settings screen; settingsViewControllerDidEnd
// later casts it back and may get null.
void KLViewController::prepareSettings(StoryboardSegue& segue)
{
    m_appSettingsViewController = segue.destination;
    auto* settings = qobject_cast<SettingsScreen*>(segue.destination.data());
    if (!settings) {
        qCWarning(lcUi) << "the Settings segue leads to no settings screen";
        return;
    }
    settings->setDelegate(this, this);
    if (QScrollArea* table = settings->tableView()) {
        auto* background = new QLabel();
        background->setObjectName(QStringLiteral("settingsBackground"));
        background->setScaledContents(true);
        // Before layout the table can have an empty size; the image is then drawn at 320 by 568
        // and scaled to the table's geometry.
        const QSize size = table->size().isEmpty() ? QSize(320, 568) : table->size();
        background->setPixmap(imageNamed(QStringLiteral("SettingsBackground")).pixmap(size));
        background->setGeometry(table->geometry());
        settings->setBackgroundView(background);
    }
    settings->setShowDoneButton(true);
    settings->setTitle(configuratorInUse()->localize(QStringLiteral("Parameters")));
    // Read only here: a change while the screen is open shows at the next opening.
    if (Settings::get(Settings::autoConnect))
        settings->setHiddenKeys({});
    else
        settings->setHiddenKeys({QStringLiteral("AutoConnectLogin"), QStringLiteral("AutoConnectPassword")});
    // Only a popover presentation stores the popover; a user dismissal is routed through
    // popoverControllerDidDismissPopover, so it ends like the Done button.
    if (Popover* popover = segue.popoverController) {
        m_settingsViewPopoverController = popover;
        popover->setContentSize(EditionTraits::current().settingsPopoverSize);
        connect(popover, &Popover::dismissedByUser, this,
                [this, popover] { popoverControllerDidDismissPopover(popover); });
    }
}

// On a pad the settings popover is closed, elsewhere the modal screen. Sound effects are reset and
// the whole screen refreshed, so changed settings such as font size or colour show at once.
void KLViewController::settingsViewControllerDidEnd(SettingsScreen*)
{
    if (Device::isPad()) {
        if (m_settingsViewPopoverController)
            m_settingsViewPopoverController->dismiss();
    } else {
        dismissViewControllerAnimated(true, [] {});
    }
    if (m_recognizer)
        m_recognizer->initializeASRSoundEffects();
    updateUI();
}

// Only the settings popover ends the settings screen; other popovers, such as the promotion one,
// are ignored here.
void KLViewController::popoverControllerDidDismissPopover(Popover* popover)
{
    if (popover && popover == m_settingsViewPopoverController)
        settingsViewControllerDidEnd(qobject_cast<SettingsScreen*>(m_appSettingsViewController.data()));
}

// A null sender or an unknown section gives an empty key and height 0.
double KLViewController::settingsHeaderHeight(SettingsScreen* sender, QWidget*, int section)
{
    const QString key = sender ? sender->keyForSection(section) : QString();
    if (key == kLogoSection) {
        const QString icon = Images::path(QStringLiteral("Icon"));
        // The logo header is the icon's height plus 25. Example: an icon 57 pixels tall gives 82.
        // Without an icon path it is 25.
        return (icon.isEmpty() ? 0 : QImageReader(icon).size().height()) + 25;
    }
    if (key == kStyledSection)
        return 55;
    return 0;
}

// Only the SpreadTheWord section gets a styled header: centred, wrapped, bold 16-point red text
// with a white shadow one point below.
QWidget* KLViewController::settingsHeaderView(SettingsScreen* sender, QWidget*, int section)
{
    const QString key = sender ? sender->keyForSection(section) : QString();
    if (key == kStyledSection) {
        auto* label = PlainText::label(sender->titleForSection(section));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("background: transparent; color: red;"));
        QFont font = label->font();
        font.setBold(true);
        font.setPointSize(16);
        label->setFont(font);
        auto* shadow = new QGraphicsDropShadowEffect(label);
        shadow->setColor(Qt::white);
        shadow->setOffset(0, 1);
        shadow->setBlurRadius(0);
        label->setGraphicsEffect(shadow);
        return label;
    }
    // A single blank label gives the other sections an empty header instead of the screen's
    // default one.
    if (EditionTraits::current().blanksSettingsSectionHeaders)
        return PlainText::label(QStringLiteral(" "));
    return nullptr;
}

// Keys are compared in kButtonRows order; an unknown key runs nothing but still resets the sound
// effects.
void KLViewController::settingsButtonTapped(SettingsScreen*, const QString& buttonKey)
{
    for (const ButtonRow& row : kButtonRows) {
        if (buttonKey != QLatin1String(row.key))
            continue;
        // The key is copied because the lambda below may run after the caller's string is gone.
        const QString key = buttonKey;
        if (!row.closesFirst) {
            runSettingsButton(key);
        } else if (Device::isPad()) {
            if (m_settingsViewPopoverController)
                m_settingsViewPopoverController->dismiss();
            runSettingsButton(key);
        } else {
            // On a phone the action runs in the dismissal's completion, after the settings screen
            // has left, and only while this screen still exists.
            QPointer<KLViewController> self(this);
            dismissViewControllerAnimated(true, [self, key] {
                if (self)
                    self->runSettingsButton(key);
            });
        }
        break;
    }
    if (m_recognizer)
        m_recognizer->initializeASRSoundEffects();
}

// Rows are tested in this order; link rows reach linkKeyOf only after GiftApp and TellFriend have
// been ruled out. An unmatched key does nothing.
void KLViewController::runSettingsButton(const QString& key)
{
    const KLConfigurator* configurator = configuratorInUse();
    const auto l = [configurator](const char* k) { return configurator->localize(QLatin1String(k)); };
    const auto value = [configurator](const char* k) { return configurator->valueForKey(QLatin1String(k)); };
    const auto sharingText = [&](const char* rawKey, bool emphasis, bool hashTag) {
        return sharingTextFromRawSharingText(l(rawKey), emphasis, hashTag);
    };
    const QString empty;
    if (key == QLatin1String("GiftApp"))
        giftApp(nullptr);
    // A mail body is plain text to every mail program: the name goes without emphasis markup.
    else if (key == QLatin1String("TellFriend"))
        sendEmailToRecipient(empty, sharingText("LongSharingText", false, false), l("EmailSharingSubject"));
    else if (const QString linkKey = linkKeyOf(key); !linkKey.isEmpty())
        openConfiguredLink(configurator->valueForKey(linkKey));
    else if (key == QLatin1String("RateApp"))
        rate(nullptr);
    else if (key == QLatin1String("YourOpinion"))
        sendEmailToRecipient(value("SupportEmail"), empty, l("AppName"));
    else if (key == QLatin1String("ShareAppOnEmail"))
        sendEmailToRecipient(empty, sharingText("LongSharingText", false, false), l("AppName"));
    else if (key == QLatin1String("ShareAppOnSMS"))
        sendMessageWithText(sharingText("LongSharingText", false, false));
    else if (key == QLatin1String("ShareAppOnWhatsApp"))
        shareTextOnWhatsApp(sharingText("LongSharingText", false, false));
    else if (key == QLatin1String("ShareAppOnFacebook"))
        shareText(sharingText("LongSharingText", false, false), QStringLiteral("Facebook"));
    else if (key == QLatin1String("ShareAppOnTwitter"))
        shareText(sharingText("ShortSharingText", false, true), QStringLiteral("Twitter"));
    else if (key == QLatin1String("MoreApps")) {
        // A pad shows the promotion in a popover anchored on the settings button; other devices
        // get the blurred modal.
        if (Device::isPad())
            segueToPromotVCforIpad(nullptr);
        else
            blurredSegueToPromotVC(nullptr);
    }
}

void KLViewController::openConfiguredLink(const QString& link)
{
    // A link that cannot be opened (an empty value among them) does nothing.
    if (const QUrl url = openableLink(link); !url.isEmpty())
        QDesktopServices::openUrl(url);
}

// Each row is enabled under the same condition its action needs: Rate and Gift need a store link,
// link rows need an address openableLink accepts. Every other key is enabled.
bool KLViewController::settingsButtonEnabled(SettingsScreen*, const QString& buttonKey)
{
    if (buttonKey == QLatin1String("RateApp"))
        return !appPageLink().isEmpty();
    if (buttonKey == QLatin1String("GiftApp"))
        return !giftLink().isEmpty();
    // A mail to nobody is no opinion sent.
    if (buttonKey == QLatin1String("YourOpinion"))
        return hasSupportAddress();
    if (const QString linkKey = linkKeyOf(buttonKey); !linkKey.isEmpty())
        return !openableLink(configuratorInUse()->valueForKey(linkKey)).isEmpty();
    return true;
}

// Selecting a tab that is not one of these screens clears the editing-scene visit, so a later
// return does not count as coming back from editing.
void KLViewController::tabBarController(QObject*, QObject* selectedViewController)
{
    if (!qobject_cast<KLViewController*>(selectedViewController))
        setEditingSceneVisited(false);
}
