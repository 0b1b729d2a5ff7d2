// The hand-over to the settings screen: its preparation, its end, its section headers and its button rows.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Images.h"
#include "platform/ui/Popover.h"
#include "ui/ConversationTableModel.h"

#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QImageReader>
#include <QMetaMethod>
#include <QScrollArea>
#include <QUrl>

namespace {
// The schema's sections that get headers of their own.
const QString kLogoSection = QStringLiteral("AppLogo");
const QString kStyledSection = QStringLiteral("SpreadTheWord");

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
}

void KLViewController::connectSettingsAndTable()
{
    if (m_btnSettings)
        connect(m_btnSettings, &QAbstractButton::clicked, this,
                [this] { performSegueWithIdentifier(QStringLiteral("Settings"), m_btnSettings); });
    // The conversation table's rows follow the history; its bubbles are drawn by the chat-bubble delegate.
    if (m_tblMessages && m_nodeManager)
        ConversationTableModel::attach(m_tblMessages, m_nodeManager);
}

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
        const QSize size = table->size().isEmpty() ? QSize(320, 568) : table->size();
        background->setPixmap(imageNamed(QStringLiteral("SettingsBackground")).pixmap(size));
        background->setGeometry(table->geometry());
        settings->setBackgroundView(background);
    }
    settings->setShowDoneButton(true);
    settings->setTitle(m_configurator ? m_configurator->localize(QStringLiteral("Parameters"))
                                      : QStringLiteral("Parameters"));
    // Read only here: a change while the screen is open shows at the next opening.
    if (UserDefaults::standard().boolForKey(QStringLiteral("AutoConnect")))
        settings->setHiddenKeys({});
    else
        settings->setHiddenKeys({QStringLiteral("AutoConnectLogin"), QStringLiteral("AutoConnectPassword")});
    if (Popover* popover = segue.popoverController) {
        m_settingsViewPopoverController = popover;
        popover->setContentSize(EditionTraits::current().settingsPopoverSize);
        connect(popover, &Popover::dismissedByUser, this,
                [this, popover] { popoverControllerDidDismissPopover(popover); });
    }
}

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

void KLViewController::popoverControllerDidDismissPopover(Popover* popover)
{
    if (popover && popover == m_settingsViewPopoverController)
        settingsViewControllerDidEnd(qobject_cast<SettingsScreen*>(m_appSettingsViewController.data()));
}

double KLViewController::settingsHeaderHeight(SettingsScreen* sender, QWidget*, int section)
{
    const QString key = sender ? sender->keyForSection(section) : QString();
    if (key == kLogoSection) {
        const QString icon = Images::path(QStringLiteral("Icon"));
        return (icon.isEmpty() ? 0 : QImageReader(icon).size().height()) + 25;
    }
    if (key == kStyledSection)
        return 55;
    return 0;
}

QWidget* KLViewController::settingsHeaderView(SettingsScreen* sender, QWidget*, int section)
{
    const QString key = sender ? sender->keyForSection(section) : QString();
    if (key == kStyledSection) {
        auto* label = new QLabel(sender->titleForSection(section));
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
    if (EditionTraits::current().blanksSettingsSectionHeaders)
        return new QLabel(QStringLiteral(" "));
    return nullptr;
}

void KLViewController::settingsButtonTapped(SettingsScreen*, const QString& buttonKey)
{
    for (const ButtonRow& row : kButtonRows) {
        if (buttonKey != QLatin1String(row.key))
            continue;
        const QString key = buttonKey;
        if (!row.closesFirst) {
            runSettingsButton(key);
        } else if (Device::isPad()) {
            if (m_settingsViewPopoverController)
                m_settingsViewPopoverController->dismiss();
            runSettingsButton(key);
        } else {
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

void KLViewController::runSettingsButton(const QString& key)
{
    const auto l = [this](const char* k) {
        return m_configurator ? m_configurator->localize(QLatin1String(k)) : QString::fromLatin1(k);
    };
    const auto value = [this](const char* k) {
        return m_configurator ? m_configurator->valueForKey(QLatin1String(k)) : QString();
    };
    // The app-sharing texts; their raw form while the sharing concern is not in this build.
    const auto sharingText = [&](const char* rawKey, bool emphasis, bool hashTag) {
        QVariant text;
        if (!invokeNamed("sharingTextFromRawSharingText", {l(rawKey), emphasis, hashTag}, &text))
            return l(rawKey);
        return text.toString();
    };
    const QString empty;
    if (key == QLatin1String("GiftApp"))
        invokeNamed("giftApp", {QVariant::fromValue<QObject*>(nullptr)});
    else if (key == QLatin1String("TellFriend"))
        invokeNamed("sendEmailToRecipient",
                    {empty, sharingText("LongSharingText", true, false), l("EmailSharingSubject")});
    else if (key == QLatin1String("GoToWebiste"))
        openConfiguredLink(value("SupportWebsiteURL"));
    else if (key == QLatin1String("GoToFacebookPage"))
        openConfiguredLink(value("FacebookPage"));
    else if (key == QLatin1String("FollowUsOnTwitter"))
        openConfiguredLink(value("TwitterPage"));
    else if (key == QLatin1String("RateApp"))
        invokeNamed("rate", {QVariant::fromValue<QObject*>(nullptr)});
    else if (key == QLatin1String("YourOpinion"))
        invokeNamed("sendEmailToRecipient", {value("SupportEmail"), empty, l("AppName")});
    else if (key == QLatin1String("ShareAppOnEmail"))
        invokeNamed("sendEmailToRecipient", {empty, sharingText("LongSharingText", false, false), l("AppName")});
    else if (key == QLatin1String("ShareAppOnSMS"))
        invokeNamed("sendMessageWithText", {sharingText("LongSharingText", false, false)});
    else if (key == QLatin1String("ShareAppOnWhatsApp"))
        invokeNamed("shareTextOnWhatsApp", {sharingText("LongSharingText", false, false)});
    else if (key == QLatin1String("ShareAppOnFacebook"))
        invokeNamed("shareText", {sharingText("LongSharingText", false, false), QStringLiteral("Facebook")});
    else if (key == QLatin1String("ShareAppOnTwitter"))
        invokeNamed("shareText", {sharingText("ShortSharingText", false, true), QStringLiteral("Twitter")});
    else if (key == QLatin1String("MoreApps")) {
        if (Device::isPad())
            invokeNamed("segueToPromotVCforIpad", {QVariant::fromValue<QObject*>(nullptr)});
        else
            invokeNamed("blurredSegueToPromotVC", {QVariant::fromValue<QObject*>(nullptr)});
    }
}

void KLViewController::openConfiguredLink(const QString& link)
{
    // A link that cannot be opened (an empty value among them) does nothing.
    const QUrl url(link.trimmed());
    if (link.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return;
    QDesktopServices::openUrl(url);
}

bool KLViewController::invokeNamed(const char* name, const QVariantList& arguments, QVariant* result)
{
    const QMetaObject* meta = metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != name || method.parameterCount() != arguments.size())
            continue;
        QVariantList converted = arguments;
        bool fits = true;
        for (int p = 0; p < method.parameterCount() && fits; ++p)
            fits = converted[p].convert(method.parameterMetaType(p));
        if (!fits)
            continue;
        QGenericArgument args[3];
        for (int p = 0; p < converted.size() && p < 3; ++p)
            args[p] = QGenericArgument(converted[p].metaType().name(), converted[p].constData());
        QVariant returned(method.returnMetaType(), nullptr);
        QGenericReturnArgument ret;
        if (result && method.returnMetaType().id() != QMetaType::Void)
            ret = QGenericReturnArgument(method.returnMetaType().name(), returned.data());
        const bool ok = method.invoke(this, Qt::DirectConnection, ret, args[0], args[1], args[2]);
        if (ok && result)
            *result = returned;
        return ok;
    }
    qCInfo(lcUi) << "settings row: the operation" << name << "is not in this build";
    return false;
}

void KLViewController::tabBarController(QObject*, QObject* selectedViewController)
{
    if (!qobject_cast<KLViewController*>(selectedViewController))
        setEditingSceneVisited(false);
}
