// Text input: the typed text into the pair, dictated text at the caret, the text views' delegate calls,
// the keyboard rule and the closing of the keyboard.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "model/KLNode.h"
#include "model/KLNodeManager.h"
#include "model/TextCleaning.h"

#include <QApplication>
#include <QInputMethod>
#include <QPropertyAnimation>
#include <QTextCursor>
#include <algorithm>

void KLViewController::sourceViewDidChange()
{
    // This runs only in the main scene, in editions where the pair follows the source view.
    if (sceneTag() != MainScene || !EditionTraits::current().pairFollowsSourceView || !m_txtL1)
        return;
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    if (!node)
        return;
    // The pair holds the text as translate would send it, so blanks at the ends are no new text.
    const QString source = TextCleaning::trimmingBlanksAndTabs(m_txtL1->toPlainText());
    // The text is written only when it differs, so observers of the pair are not notified for
    // nothing.
    if (node->text1().value_or(QString()) != source)
        node->setText1(source);
    // The translate button is refreshed even when nothing was stored.
    refreshTranslateButton();
}

void KLViewController::cleanTextInput()
{
    if (!m_txtL1)
        return;
    const QString trimmed = TextCleaning::trimmingBlanksAndTabs(m_txtL1->toPlainText());
    // The view is rewritten only when trimming changed something, so the caret is otherwise left
    // alone.
    if (trimmed != m_txtL1->toPlainText())
        m_txtL1->setPlainText(trimmed);
    if (m_nodeManager && m_nodeManager->node())
        m_nodeManager->node()->setText1(m_txtL1->toPlainText());
}

void KLViewController::insertString(const QString& text, QTextEdit* textView)
{
    if (!textView)
        return;
    const QString current = textView->toPlainText();
    if (current.isEmpty()) {
        textView->setPlainText(text);
        // As after typing it: the user goes on after the text.
        textView->moveCursor(QTextCursor::End);
    } else {
        const QTextCursor selection = textView->textCursor();
        // Clamped so that a caret past the text cannot cut outside it.
        const int caret = std::clamp(selection.selectionStart(), 0, int(current.size()));
        const int length = selection.selectionEnd() - selection.selectionStart();
        // The selected characters are not replaced: they follow the inserted text.
        const QString joined = current.left(caret) + QLatin1Char(' ') + text + QLatin1Char(' ') + current.mid(caret);
        const QString result = TextCleaning::removeExtraSpaces(joined);
        textView->setPlainText(result);
        const int size = int(result.size());
        // The new caret is the old caret plus the text's length plus the leading blank, capped at
        // the new length: caret 2 and "X" give 4.
        int start = std::min(caret + int(text.size()) + 1, size);
        // Never between the two halves of a character outside the basic plane.
        if (start > 0 && start < size && result.at(start - 1).isHighSurrogate() && result.at(start).isLowSurrogate())
            ++start;
        // The old selection's length is kept from the new caret onward, capped at the end of the
        // text.
        const int end = std::min(start + std::max(length, 0), size);
        QTextCursor cursor(textView->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        textView->setTextCursor(cursor);
    }
    textView->ensureCursorVisible();
    textView->updateGeometry();
    textView->update();
}

// Some editions store every edit in the pair; others start a new pair when the source view becomes
// empty.
void KLViewController::textViewDidChange(QTextEdit* textView)
{
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    if (!textView)
        return;
    const EditionTraits& edition = EditionTraits::current();
    if (edition.storesEachEditInPair && node) {
        if (textView == m_txtL1)
            node->setText1(textView->toPlainText());
        else if (textView == m_txtL2)
            node->setText2(textView->toPlainText());
    } else if (edition.startsNewPairWhenSourceCleared) {
        if (textView == m_txtL1 && textView->toPlainText() == QString())
            prepareForNewNode(nullptr);
    }
}

bool KLViewController::textView(QTextEdit*, int, int, const QString& replacementText)
{
    // A typed newline triggers done with the translate button. The change is still accepted,
    // because this always returns true.
    if (EditionTraits::current().returnKeyFinishesEditing && replacementText == QLatin1String("\n"))
        done(m_btnTranslate);
    return true;
}

void KLViewController::keyboardWillShow()
{
    moveTextViewForKeyboard(KeyboardNotification::fromInputMethod(QGuiApplication::inputMethod()), true);
}

void KLViewController::keyboardWillHide()
{
    moveTextViewForKeyboard(KeyboardNotification::fromInputMethod(QGuiApplication::inputMethod()), false);
}

// Going up, this shrinks the active view so it ends 10 points above the keyboard's top: a keyboard
// top of 600 and a view top of 100 give a height of 490, and negative results become 0. Going
// down, it restores the saved frame of the shortened view and forgets that view.
void KLViewController::moveTextViewForKeyboard(const KeyboardNotification& notification, bool up)
{
    QWidget* root = view();
    // Hiding works on the view that was shortened, since the active view may have changed since
    // then.
    QTextEdit* target = up ? m_activeTextView.data() : m_shortenedTextView.data();
    if (!root || !target)
        return;
    QRect frame;
    if (up) {
        // An input method that does not know where its keyboard is shortens nothing.
        if (notification.endFrame.isEmpty())
            return;
        const QWidget* window = root->window();
        const QPoint keyboardOrigin = window->mapToGlobal(notification.endFrame.topLeft().toPoint());
        const int keyboardTop = root->mapFromGlobal(keyboardOrigin).y();
        // A view the keyboard has already shortened keeps the frame it had before the first notice.
        if (m_shortenedTextView && m_shortenedTextView != target)
            m_shortenedTextView->setGeometry(m_originalTextViewFrame);
        if (m_shortenedTextView != target) {
            m_originalTextViewFrame = target->geometry();
            m_shortenedTextView = target;
        }
        const int topInRoot = root->mapFromGlobal(target->mapToGlobal(QPoint(0, 0))).y();
        frame = m_originalTextViewFrame;
        frame.setHeight(std::max(0, keyboardTop - topInRoot - 10));
    } else {
        frame = m_originalTextViewFrame;
        m_shortenedTextView = nullptr;
    }
    // The running animation is deleted first, so two animations never drive the same geometry.
    if (m_keyboardAnimation)
        delete m_keyboardAnimation.data();
    auto* animation = new QPropertyAnimation(target, "geometry", target);
    animation->setObjectName(QStringLiteral("ResizeForKeyboard"));
    // The notice gives the duration in seconds; the animation takes milliseconds.
    animation->setDuration(std::max(0, int(notification.duration * 1000)));
    animation->setEasingCurve(notification.curve);
    animation->setStartValue(target->geometry());
    animation->setEndValue(frame);
    m_keyboardAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void KLViewController::endEditing()
{
    QWidget* root = view();
    QWidget* focus = QApplication::focusWidget();
    // Focus is cleared only when it lies within this controller's view.
    if (root && focus && (focus == root || root->isAncestorOf(focus)))
        focus->clearFocus();
    if (QInputMethod* inputMethod = QGuiApplication::inputMethod(); inputMethod && inputMethod->isVisible())
        inputMethod->hide();
}

void KLViewController::dismissKeyboard(QObject*)
{
    const EditionTraits& edition = EditionTraits::current();
    if (edition.dismissingKeyboardEndsEditing)
        endEditing();
    KLNode* node = m_nodeManager ? m_nodeManager->node() : nullptr;
    // In the main scene the source is trimmed and then written to the pair.
    if (sceneTag() == MainScene && edition.dismissingKeyboardStoresSource) {
        cleanTextInput();
        if (node && m_txtL1)
            node->setText1(m_txtL1->toPlainText());
    }
    // Only a translation the user edited here replaces the pair's, which a reply may have renewed meanwhile.
    if (sceneTag() == EditingScene && edition.dismissingKeyboardStoresTranslation && node && m_txtL2
        && m_txtL2->toPlainText() != m_shownText2)
        node->setText2(m_txtL2->toPlainText());
}

void KLViewController::touchesBegan()
{
    const EditionTraits& edition = EditionTraits::current();
    // Editions that ignore such touches neither close the keyboard nor save.
    if (edition.ignoresTouchesOutsideText)
        return;
    dismissKeyboard(nullptr);
    if (edition.savesPairsOnTouch && m_nodeManager)
        m_nodeManager->saveNodes();
}
