// Rating, promotion and store links: the app's own rating scenes and their answers, the re-ask after an
// upgrade, the store's app and gift pages, the promotion scene and lists, and the storyboard's name.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "config/Settings.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Sharing.h"
#include "platform/ui/BlurredModalPresentation.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Storyboard.h"
#include "ui/KLPromotionViewController.h"
#include "ui/KLRatingViewController.h"

namespace {
// Builds the named scene from the given storyboard; an unknown identifier gives null and a
// warning, and each caller here returns early on null.
ViewController* instantiateScene(const QString& storyboard, const QString& identifier)
{
    ViewController* scene = Storyboard::main(storyboard)->instantiateViewControllerWithIdentifier(identifier);
    if (!scene)
        qCWarning(lcUi) << "the storyboard has no scene" << identifier;
    return scene;
}
}

// The storyboard is named by the configuration's ShortAppID value, so each configured app looks up
// its scenes in its own storyboard.
QString KLViewController::nameOfStoryboard() const
{
    return configuratorInUse()->valueForKey(QStringLiteral("ShortAppID"));
}

// The sender's tag picks the scene: tag 1 gives Rating_Rate, tag 2 gives Rating_Email, and any
// other tag or a null sender gives Rating_Opinion. Example: updateUI's re-ask after an upgrade
// passes null and opens Rating_Opinion. The identifier also names the blurred presentation.
void KLViewController::blurredSegueToRatingViewController(QObject* sender)
{
    QString identifier = QStringLiteral("Rating_Opinion");
    if (sender && Outlets::tag(sender) == 1)
        identifier = QStringLiteral("Rating_Rate");
    else if (sender && Outlets::tag(sender) == 2)
        identifier = QStringLiteral("Rating_Email");
    auto* scene = qobject_cast<KLRatingViewController*>(instantiateScene(nameOfStoryboard(), identifier));
    if (!scene)
        return;
    scene->view()->setProperty("modalTransitionStyle", QStringLiteral("crossDissolve"));
    // The Rate button is enabled only when appPageLink is non-empty, the same test rate applies
    // before opening the store page.
    scene->setEnableRateButton(!appPageLink().isEmpty());
    scene->setEnableWriteButton(hasSupportAddress());
    // The scene may answer after this screen is gone; the guarded pointer drops the answer then.
    QPointer<KLViewController> self(this);
    scene->setCompletionHandler([self](int answer) {
        if (self)
            self->responseToRatingViewController(answer);
    });
    BlurredModalPresentation presentation(identifier, this, scene);
    presentation.setBackingImageBlurRadius(6.5);
    presentation.setBackingImageSaturationDeltaFactor(0.45);
    presentation.setBackingImageTintColor(QColor::fromRgbF(0.0, 0.0, 0.0, 0.6));
    presentation.perform();
}

// The answer is carried as the tag of a temporary object that lives only during this call. Answers
// 1 and 2 re-present the rating scene with that tag, so 1 leads to Rating_Rate and 2 to
// Rating_Email. 3 mails the configured support address, 4 rates, 5 records the refusal and 6 turns
// on the count of sharings, each stored at once. Any other value does nothing.
void KLViewController::responseToRatingViewController(int answer)
{
    QObject button;
    Outlets::setTag(&button, answer);
    switch (answer) {
    case 1:
    case 2:
        blurredSegueToRatingViewController(&button);
        break;
    case 3:
        sendEmailToRecipient(configuratorInUse()->valueForKey(QStringLiteral("SupportEmail")), QString(), QString());
        break;
    case 4:
        rate(&button);
        break;
    case 5:
        Settings::set(Settings::userDontWantToRate, true);
        Settings::synchronize();
        break;
    case 6:
        Settings::set(Settings::shouldCountNumberOfSharings, true);
        Settings::synchronize();
        break;
    default:
        break;
    }
}

// Each call stores the current bundle version, so only the first call after a version change
// returns true. Example: stored "41" and current "42" gives true and stores "42", and a second
// call gives false. With no stored version (first run) the result is false.
bool KLViewController::hasTheAppBeenUpgraded()
{
    const QString current = Bundle::main().objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).toString();
    const bool upgraded = Settings::has(Settings::appVersion) && Settings::get(Settings::appVersion) != current;
    Settings::set(Settings::appVersion, current);
    Settings::synchronize();
    return upgraded;
}

// Both store links are built from the configuration's AppID.
QUrl KLViewController::appPageLink() const
{
    return Sharing::storeAppPageUrl(configuratorInUse()->valueForKey(QStringLiteral("AppID")));
}

QUrl KLViewController::giftLink() const
{
    return Sharing::storeGiftUrl(configuratorInUse()->valueForKey(QStringLiteral("AppID")));
}

// With no store page to open (no store id in the configuration), nothing is opened.
void KLViewController::rate(QObject*)
{
    // A usage event is sent only for editions that report usage.
    prepareForTextAction();
    if (EditionTraits::current().reportsUsageEvents)
        sendUsageEvent(QStringLiteral("Rate"), QStringLiteral("RateSource"), QStringLiteral("FirstView"));
    if (const QUrl link = appPageLink(); !link.isEmpty())
        Sharing::openUrl(link);
}

void KLViewController::giftApp(QObject*)
{
    if (const QUrl link = giftLink(); !link.isEmpty())
        Sharing::openUrl(link);
}

// Both promotion presentations build their scene here, with this screen set as its conversation
// screen.
KLPromotionViewController* KLViewController::makePromotionScene()
{
    auto* scene =
        qobject_cast<KLPromotionViewController*>(instantiateScene(nameOfStoryboard(), QStringLiteral("Promotion")));
    if (!scene)
        return nullptr;
    scene->setConversationScreen(this);
    scene->view()->setProperty("modalTransitionStyle", QStringLiteral("coverVertical"));
    return scene;
}

// Blur radius and tint come from the edition's backdrop; the tint uses tintWhite on all three
// channels, so it is always a grey, and the saturation change stays fixed at 0.45.
void KLViewController::blurredSegueToPromotVC(QObject*)
{
    KLPromotionViewController* scene = makePromotionScene();
    if (!scene)
        return;
    const EditionTraits::Backdrop backdrop = EditionTraits::current().promotionBackdrop;
    BlurredModalPresentation presentation(QStringLiteral("Promotion"), this, scene);
    presentation.setBackingImageBlurRadius(backdrop.blurRadius);
    presentation.setBackingImageSaturationDeltaFactor(0.45);
    presentation.setBackingImageTintColor(
        QColor::fromRgbF(backdrop.tintWhite, backdrop.tintWhite, backdrop.tintWhite, backdrop.tintAlpha));
    presentation.perform();
}

// The popover is anchored on the sender when it is a widget. A non-widget sender is logged and,
// like a null sender, falls back to the settings button, or to the view when that outlet is
// absent.
void KLViewController::segueToPromotVCforIpad(QObject* sender)
{
    KLPromotionViewController* scene = makePromotionScene();
    if (!scene)
        return;
    QWidget* anchor = m_btnSettings;
    if (sender) {
        if (auto* widget = qobject_cast<QWidget*>(sender))
            anchor = widget;
        else
            qCWarning(lcUi) << "[sender frame] is causing a problem:" << sender->metaObject()->className();
    }
    m_popOverController = Popover::present(this, scene, anchor ? anchor : view());
}

// Tag 1 opens the promotion table and tag 2 the promotion collection; any other tag does nothing.
void KLViewController::segueToPromoViewController(QObject* sender)
{
    const int tag = Outlets::tag(sender);
    if (tag == 1)
        performSegueWithIdentifier(QStringLiteral("PromoTableView"), sender);
    else if (tag == 2)
        performSegueWithIdentifier(QStringLiteral("PromoCollectionView"), sender);
}

// Unwinding to this screen needs no work of its own.
void KLViewController::unwindFromViewController(QObject*) {}
