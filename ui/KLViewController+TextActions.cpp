// Text actions on one side: the sheet or bubble that offers them, copy, clear, print and the text size.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "config/KLConfigurator.h"
#include "config/Settings.h"
#include "model/KLLanguage.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Outlets.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/Popover.h"
#include "platform/ui/PrintPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QPrintDialog>
#include <QVBoxLayout>

namespace {
using Traits = EditionTraits;

// Bounds and step of the text size, in points.
struct TextSizeSteps {
    float upper;
    float lower;
    float step;
};

// A pad steps by 6 between 20 and 74, and a phone steps by 3 between 12 and 36.
TextSizeSteps textSizeSteps() { return Device::isPad() ? TextSizeSteps{74, 20, 6} : TextSizeSteps{36, 12, 3}; }
}

// Tag 1 gets the first colour and every other tag gets the second.
QColor KLViewController::blueOrGreenColor(int tag)
{
    return tag == 1 ? QColor::fromRgbF(8 / 255.0, 149 / 255.0, 1.0, 1.0)
                    : QColor::fromRgbF(90 / 255.0, 183 / 255.0, 0.0, 1.0);
}

// The sender's tag names the side: 1 is the first side and any other tag the second. Buttons are
// matched by title when the sheet closes, because the optional WhatsApp and Play buttons shift the
// indexes.
void KLViewController::showTextActions(QObject* sender)
{
    const Traits& traits = Traits::current();
    if (traits.offeringTextActionsPlaysSound)
        playSoundEffect(QStringLiteral("buttonPress"));
    if (traits.showsTextActionsInBubble) {
        // Bubble editions stop here; no sheet is built for them.
        presentTextActionsBubble();
        return;
    }
    if (traits.textActionsOffer == Traits::TextActionsOffer::Nothing || !view())
        return;

    const auto l = [this](const char* key) { return m_configurator->localize(QLatin1String(key)); };
    const int tag = Outlets::tag(sender);
    const bool phone = !Device::isPad();
    auto* sheet = new ActionSheet(view());
    sheet->setTag(tag);
    switch (traits.textActionsOffer) {
    case Traits::TextActionsOffer::Sheet: {
        KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
        if (traits.sheetChoosesActiveSide && node)
            node->setActiveComponent(tag == 1 ? 1 : 2);
        sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle(l("Clear")));
        if (phone)
            sheet->addButtonWithTitle(QStringLiteral("WhatsApp"));
        sheet->addButtonWithTitle(l("Twitter"));
        sheet->addButtonWithTitle(l("Email"));
        sheet->addButtonWithTitle(l("SMS"));
        const KLLanguage* side = node ? (tag == 1 ? node->l1() : node->l2()) : nullptr;
        // Play appears only when that side's language can be spoken.
        if (side && side->hasTextToSpeechCapabality())
            sheet->addButtonWithTitle(l("Play"));
        sheet->addButtonWithTitle(l("Copy"));
        break;
    }
    case Traits::TextActionsOffer::ShareSheet:
        if (phone)
            sheet->addButtonWithTitle(QStringLiteral("WhatsApp"));
        sheet->addButtonWithTitle(l("Twitter"));
        sheet->addButtonWithTitle(l("Email"));
        sheet->addButtonWithTitle(l("SMS"));
        sheet->addButtonWithTitle(l("Copy"));
        break;
    // Every other offer, including ShortSheet, gets only Clear, Twitter and Email.
    default:
        sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle(l("Clear")));
        sheet->addButtonWithTitle(l("Twitter"));
        sheet->addButtonWithTitle(l("Email"));
        break;
    }
    // Cancel is always the last button; its title matches no branch when the sheet closes.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(l("Cancel")));
    connect(sheet, &ActionSheet::willPresent, this, &KLViewController::willPresentActionSheet);
    connect(sheet, &ActionSheet::clickedButtonAtIndex, this, &KLViewController::actionSheet);
    connect(sheet, &ActionSheet::didDismissWithButtonIndex, this, &KLViewController::actionSheetDidDismiss);
    auto* anchor = qobject_cast<QWidget*>(sender);
    // The sheet is anchored to the sender only when the sender is a widget inside this view.
    sheet->showInView(view(), anchor && view()->isAncestorOf(anchor) ? anchor : nullptr);
}

void KLViewController::willPresentActionSheet(ActionSheet* actionSheet)
{
    if (!actionSheet || !Traits::current().sheetInSideColour)
        return;
    const QColor color = blueOrGreenColor(actionSheet->tag());
    const QString clear = m_configurator->localize(QStringLiteral("Clear"));
    // Every button except the one titled with the localized "Clear" takes the side's colour.
    for (QPushButton* button : actionSheet->buttons())
        if (button->text() != clear)
            button->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

// Clicks do nothing here; the choice is acted on in actionSheetDidDismiss.
void KLViewController::actionSheet(ActionSheet*, int) {}

void KLViewController::actionSheetDidDismiss(ActionSheet* actionSheet, int buttonIndex)
{
    if (!actionSheet)
        return;
    const Traits::TextActionsOffer offer = Traits::current().textActionsOffer;
    if (offer != Traits::TextActionsOffer::Sheet && offer != Traits::TextActionsOffer::ShareSheet
        && offer != Traits::TextActionsOffer::ShortSheet)
        return;
    const int tag = actionSheet->tag();
    // Sets the view the chosen action works on: tag 1 picks the first text view, any other tag the
    // second.
    m_activeTextView = tag == 1 ? m_txtL1 : m_txtL2;
    const QColor color = blueOrGreenColor(tag);
    const QString title = actionSheet->buttonTitleAtIndex(buttonIndex);
    // An index without a title does nothing.
    if (title.isEmpty())
        return;
    const auto is = [this, &title](const char* key) { return title == m_configurator->localize(QLatin1String(key)); };
    if (is("Clear")) {
        clear(nullptr);
    } else if (is("Play")) {
        speak(nullptr);
    } else if (is("SMS")) {
        shareOnSMS(nullptr);
    } else if (is("Email")) {
        shareOnEmail(nullptr);
    } else if (is("Copy")) {
        statusBarNotificationStyles(color);
        // The notification is styled in the side's colour first; the copy itself follows 0.2
        // seconds later.
        Scheduler::after(0.2, this, [this] { copyText(nullptr); });
    } else if (title == QLatin1String("WhatsApp")) {
        shareOnWhatsApp(nullptr);
    } else if (is("Twitter")) {
        shareOnTwitter(nullptr);
    }
}

// Under SideOfMainScene, the main scene empties the view and the matching text of the pair. The
// editing scene only asks for confirmation, and only for the first side. Under ConfirmFirst only
// the alert is shown, and under Immediately the view is emptied and stored at once.
void KLViewController::clear(QObject*)
{
    prepareForTextAction();
    if (!m_activeTextView)
        return;
    const auto confirm = [this] {
        const QString title = m_configurator->localize(QStringLiteral("Clear"));
        alertWithMessage(QStringLiteral("ClearTextConfirmation"), title);
    };
    switch (Traits::current().clearRule) {
    case Traits::ClearRule::SideOfMainScene: {
        KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
        if (sceneTag() == MainScene) {
            m_activeTextView->setPlainText(QString());
            if (node && m_activeTextView == m_txtL1)
                node->setText1(QString());
            else if (node && m_activeTextView == m_txtL2)
                node->setText2(QString());
        } else if (sceneTag() == EditingScene && m_activeTextView == m_txtL1) {
            confirm();
        }
        break;
    }
    case Traits::ClearRule::ConfirmFirst:
        confirm();
        break;
    case Traits::ClearRule::Immediately:
        m_activeTextView->setPlainText(QString());
        storeClearedSide();
        break;
    }
}

void KLViewController::storeClearedSide()
{
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    if (!node)
        return;
    if (sceneTag() == MainScene) {
        // The side that was cleared is the side written: the other side's text stays as it is.
        if (m_activeTextView && m_activeTextView == m_txtL1)
            node->setText1(m_txtL1->toPlainText());
        else if (m_activeTextView && m_activeTextView == m_txtL2)
            node->setText2(m_txtL2->toPlainText());
    } else if (sceneTag() == EditingScene) {
        // In the editing scene the second text view's text is stored whichever side was cleared.
        node->setText2(m_txtL2 ? m_txtL2->toPlainText() : QString());
    }
}

void KLViewController::copyText(QObject*)
{
    prepareForTextAction();
    // With no active view an empty string is copied.
    QApplication::clipboard()->setText(m_activeTextView ? m_activeTextView->toPlainText() : QString());
    showNotificationWithMessage(QStringLiteral("Done"));
}

void KLViewController::print(QObject*)
{
    prepareForTextAction();
    // The configured name is a key of the string table: the job carries the name it stands for.
    const QString jobName = m_configurator->localize(QStringLiteral("AppName"));
    const QString text = m_activeTextView ? m_activeTextView->toPlainText() : QString();
    const QFont font = m_activeTextView ? m_activeTextView->font() : QFont();
    PrintPanel::present(view(), jobName, text, font, [](bool completed, const QString& error) {
        // A print that did not complete but reports no error is not logged.
        if (!completed && !error.isEmpty())
            qCWarning(lcUi) << "Printing could not complete because of error:" << error;
    });
}

// Tag 1 steps up, -1 steps down, and any other tag keeps the size but still applies and stores it.
// On a phone, 35 goes up to min(38, 36) = 36. A size already past a bound is not changed in that
// direction.
void KLViewController::changeTextSize(QObject* sender)
{
    if (!m_activeTextView)
        return;
    const QFont current = m_activeTextView->font();
    float size = static_cast<float>(current.pointSizeF());
    const TextSizeSteps steps = textSizeSteps();
    // A size past a bound would be read back as unset at the next start: the steps stop at the bounds.
    const int tag = Outlets::tag(sender);
    if (tag == 1 && size <= steps.upper)
        size = std::min(size + steps.step, steps.upper);
    else if (tag == -1 && size >= steps.lower)
        size = std::max(size - steps.step, steps.lower);
    // Only the family and the size carry over to the new font, and both text views get it.
    QFont font(current.family());
    font.setPointSizeF(size);
    if (m_txtL1)
        m_txtL1->setFont(font);
    if (m_txtL2)
        m_txtL2->setFont(font);
    Settings::set(Settings::fontSize, size);
    Settings::synchronize();
    if (Traits::current().hidesTextSizeButtonAtBound) {
        // At a phone size of 36, 36 + 3 > 36, so the up button hides and the down button shows. At
        // 12, 12 − 3 < 12, so the opposite happens.
        if (size + steps.step > steps.upper) {
            if (m_btnTextSizeUp)
                m_btnTextSizeUp->hide();
            if (m_btnTextSizeDown)
                m_btnTextSizeDown->show();
        }
        if (size - steps.step < steps.lower) {
            if (m_btnTextSizeUp)
                m_btnTextSizeUp->show();
            if (m_btnTextSizeDown)
                m_btnTextSizeDown->hide();
        }
    }
}

void KLViewController::presentQXActivityViewController()
{
    // The desktop's share choices for the translation: the sheet the screen offers for side 2.
    QObject translationSide;
    // The tag is the only thing showTextActions reads from this object. Since it is not a widget,
    // the sheet opens without an anchor.
    Outlets::setTag(&translationSide, 2);
    showTextActions(&translationSide);
}

void KLViewController::presentTextActionsBubble()
{
    // Without both the content view and the anchor button, no bubble is shown.
    if (!m_textActionsView || !m_btnShowTextActions)
        return;
    // The bubble borrows the scene's text-actions view and gives it back when it closes.
    auto* container = new QWidget();
    auto* layout = new QVBoxLayout(container);
    QLabel* title = PlainText::label(m_configurator->localize(QStringLiteral("Share")), container);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QPointer<QWidget> content = m_textActionsView.data();
    QPointer<QWidget> home = content->parentWidget();
    // Adding the view to the layout reparents it into the container.
    layout->addWidget(content);
    content->show();
    auto* holder = new ViewController();
    holder->setView(container);
    // Kept so that prepareForTextAction and speak can dismiss the bubble.
    m_textActionsPopover = Popover::present(this, holder, m_btnShowTextActions);
    if (m_textActionsPopover)
        connect(m_textActionsPopover, &Popover::dismissed, this, [content, home] {
            // The QPointers guard against content or its old parent having been destroyed
            // meanwhile.
            if (!content)
                return;
            content->hide();
            content->setParent(home);
        });
}
