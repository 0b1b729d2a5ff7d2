// Sharing: texts of the screen handed to the desktop's mail, message, messenger and social programs, the texts
// that are shared, the actions scene and the counter of sharings that leads to the rating scene.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "config/Settings.h"
#include "model/KLLanguage.h"
#include "model/KLNode.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Sharing.h"
#include "platform/ui/BlurredModalPresentation.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Storyboard.h"
#include "ui/KLActionsViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <limits>

namespace {
// Falls back to the shared configurator when the given one is null.
KLConfigurator* configuratorOr(KLConfigurator* configurator)
{
    return configurator ? configurator : KLConfigurator::sharedInstance();
}

// A missing view yields an empty string, so a share operation still goes ahead with empty text.
QString textOf(const QTextEdit* view) { return view ? view->toPlainText() : QString(); }

// A phone whose longer side is 480 points gets the short actions scene.
bool hasShortPhoneScreen()
{
    // Without a primary screen the short scene is not chosen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QSize size = screen->geometry().size();
    const float longer = static_cast<float>(std::max(size.width(), size.height()));
    // Screen sizes are whole numbers, so within float epsilon this is an equality test: 320×480
    // gives a longer side of 480 and true, while 320×568 gives false.
    return std::fabs(longer - 480.0f) < std::numeric_limits<float>::epsilon();
}
}

// The sharing counter advances only when the mail program actually took the text.
void KLViewController::shareOnEmail(QObject*)
{
    prepareForTextAction();
    if (sendEmailToRecipient(QString(), textOf(m_activeTextView), QString()))
        updateNumberOfSharing();
}

// Counts a sharing only when a messages program took the link; otherwise handOffOrAlert has
// already shown an alert.
void KLViewController::shareOnSMS(QObject*)
{
    prepareForTextAction();
    if (sendMessageWithText(textOf(m_activeTextView)))
        updateNumberOfSharing();
}

// No prepareForTextAction here, because shareTextOnWhatsApp runs it itself; calling it in both
// places would run the step twice.
void KLViewController::shareOnWhatsApp(QObject*)
{
    if (shareTextOnWhatsApp(textOf(m_activeTextView)))
        updateNumberOfSharing();
}

void KLViewController::shareOnFacebook(QObject*)
{
    prepareForTextAction();
    if (shareText(textOf(m_activeTextView), QStringLiteral("Facebook")))
        updateNumberOfSharing();
}

void KLViewController::shareOnTwitter(QObject*)
{
    prepareForTextAction();
    if (shareText(textOf(m_activeTextView), QStringLiteral("Twitter")))
        updateNumberOfSharing();
}

// The desktop's mail program composes the mail; whether it is sent is not known here, so nothing is reported.
// Without a mail program nothing is shown, as with a device that has no mail account.
bool KLViewController::sendEmailToRecipient(const QString& recipient, const QString& text, const QString& subject)
{
    // Returns true only when the hand-off reports Opened; any other outcome gives false and shows
    // no alert.
    return Sharing::openUrl(Sharing::mailUrl(recipient, subject, text)) == Sharing::HandOff::Opened;
}

bool KLViewController::hasSupportAddress() const
{
    // A SupportEmail value made only of blanks counts as no address.
    return !configuratorInUse()->valueForKey(QStringLiteral("SupportEmail")).trimmed().isEmpty();
}

// Where no program takes the link, the user is told so.
bool KLViewController::handOffOrAlert(const QUrl& link, const QString& missingProgramMessage)
{
    // Only the Opened outcome counts as success; every other outcome leads to the alert below.
    if (Sharing::openUrl(link) == Sharing::HandOff::Opened)
        return true;
    // The message key and the title "Error" are passed to alertWithMessage as they are.
    alertWithMessage(missingProgramMessage, QStringLiteral("Error"));
    return false;
}

bool KLViewController::sendMessageWithText(const QString& body)
{
    // Unlike mail, a missing messages program is reported to the user.
    return handOffOrAlert(Sharing::messageUrl(body), QStringLiteral("MessagesNotAvailable"));
}

bool KLViewController::shareTextOnWhatsApp(const QString& text)
{
    // The common first step runs here, so both shareOnWhatsApp and action 1 of the actions scene
    // get it exactly once.
    prepareForTextAction();
    return handOffOrAlert(Sharing::whatsAppUrl(text), QStringLiteral("WhatsAppNotInstalled"));
}

bool KLViewController::shareText(const QString& text, const QString& service)
{
    const QUrl link = Sharing::socialShareUrl(service, text);
    // An empty link makes this return false without any hand-off and without an alert.
    return !link.isEmpty() && Sharing::openUrl(link) == Sharing::HandOff::Opened;
}

// Fills the {app_name} and {device} placeholders in the raw text. With a name of "My App", a
// device of "Tablet" and hash tags on, "Try {app_name} on {device}" becomes "Try #My_App on
// #Tablet".
QString KLViewController::sharingTextFromRawSharingText(const QString& rawText, bool emphasis, bool useHashTag) const
{
    KLConfigurator* configurator = configuratorOr(m_configurator);
    const QString name = configurator->localize(QStringLiteral("AppName"));
    const QString device = configurator->valueForKey(QStringLiteral("Device"));
    QString text = rawText;
    if (useHashTag) {
        QString hashName = name;
        // Only the name's spaces become underscores; the device value is inserted as it is.
        hashName.replace(QLatin1Char(' '), QLatin1Char('_'));
        text.replace(QStringLiteral("{app_name}"), QStringLiteral("#") + hashName);
        text.replace(QStringLiteral("{device}"), QStringLiteral("#") + device);
    } else {
        text.replace(QStringLiteral("{app_name}"), name);
        text.replace(QStringLiteral("{device}"), device);
    }
    if (emphasis) {
        // With emphasis the text is markup: what the string table and the configuration put into it is escaped.
        text = text.toHtmlEscaped();
        // The name is matched in its escaped form because the text is already escaped. After the
        // hash-tag path, a name that contains spaces no longer occurs in the text, so nothing is
        // made bold.
        if (const QString shownName = name.toHtmlEscaped(); !shownName.isEmpty())
            text.replace(shownName, QStringLiteral("<b>%1</b>").arg(shownName));
    }
    if (EditionTraits::current().appendsStoreLinkToSharingText) {
        const QString link = configurator->valueForKey(QStringLiteral("AppStoreShortLink"));
        // The link follows a single space and is escaped only when the rest of the text is.
        text += QStringLiteral(" ") + (emphasis ? link.toHtmlEscaped() : link);
    }
    return text;
}

// With no node the result is empty. An option of 2 gives both sides under localized labels, for
// example "Original :\nHello\n\nTranslated :\nHola"; any other option gives only the second side.
QString KLViewController::plainSharingText(int textOption) const
{
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    if (!node)
        return QString();
    if (textOption != 2)
        return node->text2().value_or(QString());
    KLConfigurator* configurator = configuratorOr(m_configurator);
    return QStringLiteral("%1 :\n%2\n\n%3 :\n%4")
        .arg(configurator->localize(QStringLiteral("OriginalText")), node->text1().value_or(QString()),
             configurator->localize(QStringLiteral("TranslatedText")), node->text2().value_or(QString()));
}

void KLViewController::blurredSegueToActionsViewController(QObject* sender)
{
    QString identifier = QStringLiteral("Sharing");
    // Tag 2 opens the options scene, and tag 1 opens the short scene on a 480-point phone. Every
    // other case, including a null sender, opens the plain sharing scene.
    if (sender && Outlets::tag(sender) == 2)
        identifier = QStringLiteral("Options");
    else if (sender && Outlets::tag(sender) == 1 && hasShortPhoneScreen())
        identifier = QStringLiteral("Sharing-iPhone4");
    auto* scene = qobject_cast<KLActionsViewController*>(
        Storyboard::main(nameOfStoryboard())->instantiateViewControllerWithIdentifier(identifier));
    // A storyboard without the scene only logs a warning; nothing is presented.
    if (!scene) {
        qCWarning(lcUi) << "the storyboard has no actions scene" << identifier;
        return;
    }
    scene->view()->setProperty("modalTransitionStyle", QStringLiteral("crossDissolve"));
    // Held as a QPointer, so a choice reported after this controller is gone is dropped.
    QPointer<KLViewController> self(this);
    scene->setCompletionHandler([self](int action, int textOption) {
        if (self)
            self->responseToActionsViewController(action, textOption);
    });
    const KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    const KLLanguage* l2 = node ? node->l2() : nullptr;
    // Speaking is offered only when the node's second language has text-to-speech.
    scene->setEnableSpeakButton(l2 && l2->hasTextToSpeechCapabality());
    // Rating is offered only when a store page link exists.
    scene->setEnableRateButton(!appPageLink().isEmpty());
    // The backing image is blurred, desaturated and tinted before the scene is shown over it.
    BlurredModalPresentation presentation(identifier, this, scene);
    presentation.setBackingImageBlurRadius(6.5);
    presentation.setBackingImageSaturationDeltaFactor(0.56);
    presentation.setBackingImageTintColor(QColor::fromRgbF(0.199, 0.199, 0.199, 0.38));
    presentation.perform();
}

// Only actions 1 to 5 set shared, and only when their hand-off succeeded, so no other action
// advances the counter. Codes that are not listed, such as 9, are ignored.
void KLViewController::responseToActionsViewController(int action, int textOption)
{
    // Built before the switch, so it is computed even for actions that do not use it.
    const QString plain = plainSharingText(textOption);
    bool shared = false;
    switch (action) {
    case 1:
        shared = shareTextOnWhatsApp(plain);
        break;
    case 2:
        prepareForTextAction();
        shared = shareText(plain, QStringLiteral("Facebook"));
        break;
    case 3:
        prepareForTextAction();
        shared = shareText(plain, QStringLiteral("Twitter"));
        break;
    case 4:
        // A mail body is plain text to every mail program; markup would arrive as it is written.
        shared = sendEmailToRecipient(QString(), plain, QString());
        break;
    case 5:
        prepareForTextAction();
        shared = sendMessageWithText(plain);
        break;
    case 6:
        prepareForNewNode(nullptr);
        break;
    case 7:
        if (m_nodeManager && m_nodeManager->node())
            m_nodeManager->node()->setIsFavorite(true);
        break;
    case 8:
        speak(nullptr);
        break;
    case 10:
        prepareForTextAction();
        // Copies the second text view's text directly, not the active view and not the text built
        // for sharing.
        QGuiApplication::clipboard()->setText(textOf(m_txtL2));
        break;
    case 11:
        rate(nullptr);
        break;
    default:
        break;
    }
    if (shared)
        updateNumberOfSharing();
}

// The first call finds no stored count and starts at 1 with counting on, and the second call
// raises the count to 2. The third call opens the rating scene after 0.5 seconds, when a store
// link exists, then stores 0 with counting off. From then on the count stays 0, so the rating
// scene is offered once.
void KLViewController::updateNumberOfSharing()
{
    bool counting = Settings::get(Settings::shouldCountNumberOfSharings);
    qint64 count = Settings::get(Settings::numberOfSharings);
    if (!Settings::has(Settings::numberOfSharings)) {
        count = 1;
        counting = true;
    } else if (count >= 2) {
        // The rating scenes lead to the store page: without one there is nothing to invite the user to.
        if (!appPageLink().isEmpty())
            Scheduler::after(0.5, this, [this] { blurredSegueToRatingViewController(nullptr); });
        count = 0;
        counting = false;
    } else if (counting) {
        ++count;
    }
    Settings::set(Settings::numberOfSharings, count);
    Settings::set(Settings::shouldCountNumberOfSharings, counting);
    // Both values are written out together, so the next start sees the same state.
    Settings::synchronize();
}
