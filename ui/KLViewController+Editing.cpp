// The way into the editing scene, what the main scene hands to it, and the wiring of the controls and text
// views of both scenes to the translating and text-input operations.
#include "ui/KLViewController.h"

#include "config/EditionTraits.h"
#include "platform/ui/Outlets.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTimer>

void KLViewController::segueToEditingView(QObject* sender)
{
    if (m_noInternet) {
        alertWithMessage(QStringLiteral("NoInternetDetail"), QStringLiteral("Error"));
        return;
    }
    const bool bothEmpty =
        m_txtL1 && m_txtL2 && m_txtL1->toPlainText() == QString() && m_txtL2->toPlainText() == QString();
    if (Outlets::tag(sender) == 2 && bothEmpty)
        return;
    performSegueWithIdentifier(QStringLiteral("Second"), sender);
}

void KLViewController::txtL1TapRecognized() { segueToEditingView(nullptr); }

void KLViewController::prepareEditingScene(StoryboardSegue& segue, QObject* sender)
{
    if (sceneTag() != MainScene)
        return;
    auto* destination = qobject_cast<KLViewController*>(segue.destination.data());
    // The source as the user left it, blanks at its ends included, where the pair holds it trimmed.
    if (destination && m_txtL1)
        destination->m_carriedSourceText = m_txtL1->toPlainText();
    if (EditionTraits::current().editingSceneSide != EditionTraits::EditingSceneSide::HandedOver)
        return;
    m_activeTextView = Outlets::tag(sender) == 1 ? m_txtL1 : m_txtL2;
    // The editing scene reads only the tag of this view during its set-up.
    if (destination)
        destination->setActiveTextView(m_activeTextView);
}

void KLViewController::connectTextInputAndTranslating()
{
    QWidget* root = view();
    if (!root)
        return;
    connectClick(m_btnTranslate, &KLViewController::translate);
    connectClick(m_btnTranslateInAccessory, &KLViewController::translate);
    connectClick(m_btnDone, &KLViewController::done);
    // Cancel closes the editing scene through done: with a tag other than 1, which keeps nothing in DM.
    connectClick(m_btnCancel, &KLViewController::done);
    connectClick(Outlets::find<QAbstractButton>(root, "btnEditL1"), &KLViewController::segueToEditingView);
    connectClick(Outlets::find<QAbstractButton>(root, "btnEditL2"), &KLViewController::segueToEditingView);
    if (m_languageSwitcher)
        connect(m_languageSwitcher, &SegmentedControl::valueChanged, this,
                [this] { switchLanguages(m_languageSwitcher); });

    for (QTextEdit* textView : {m_txtL1.data(), m_txtL2.data()}) {
        if (!textView)
            continue;
        textView->installEventFilter(this);
        connect(textView, &QTextEdit::textChanged, this, [this, textView] {
            // Every change of the source counts, however it was made: typing, paste, undo, drop, dictation.
            if (textView == m_txtL1)
                sourceViewDidChange();
            // Only the user's own changes reach the delegate call, not the text the screen sets.
            // One call per user event: what the call itself writes into the views is the screen's own.
            if (m_userEditedTextView == textView) {
                m_userEditedTextView = nullptr;
                textViewDidChange(textView);
            }
        });
    }
    root->installEventFilter(this);
}

bool KLViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::MouseButtonPress) {
        // A press that no control took: the background.
        touchesBegan();
        return true;
    }
    auto* edited = qobject_cast<QTextEdit*>(watched);
    if (!edited || (edited != m_txtL1 && edited != m_txtL2))
        return ViewController::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) {
        m_userEditedTextView = edited;
        QTimer::singleShot(0, this, [this] { m_userEditedTextView = nullptr; });
    }
    if (event->type() == QEvent::KeyPress && !edited->isReadOnly()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const QString replacement = isReturn ? QStringLiteral("\n") : key->text();
        if (!replacement.isEmpty() && (isReturn || replacement.at(0).isPrint())) {
            const QTextCursor cursor = edited->textCursor();
            QPointer<QTextEdit> guard(edited);
            const bool allowed =
                textView(edited, cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), replacement);
            if (!allowed || !guard)
                return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}
