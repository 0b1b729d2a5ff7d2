/*
 * Registers the actions scene with the storyboard and routes the action codes of its buttons to
 * answer. answer reports the action, and a text option (both languages or translation alone), to
 * the completion handler once the scene has closed.
 */
#include "ui/KLActionsViewController.h"

#include "platform/ui/Storyboard.h"
#include "ui/SceneClosing.h"

#include <QCheckBox>

namespace {
constexpr int kSpeakAction = 8;
constexpr int kRateAction = 11;
constexpr int kBothLanguages = 2;
constexpr int kTranslationAlone = 1;
}

void KLActionsViewController::registerClass()
{
    Storyboard::registerViewControllerClass(QStringLiteral("KLActionsViewController"),
                                            [] { return new KLActionsViewController(); });
}

void KLActionsViewController::awakeFromNib()
{
    connectAnswerButtons(this, "action", [this](int code) { answer(code); });
}

void KLActionsViewController::setEnableSpeakButton(bool enabled)
{
    enableAnswerButtons(this, "action", kSpeakAction, enabled);
}

void KLActionsViewController::setEnableRateButton(bool enabled)
{
    enableAnswerButtons(this, "action", kRateAction, enabled);
}

void KLActionsViewController::answer(int action)
{
    // Only the first answer counts; another click while the scene is closing is ignored.
    if (m_answered)
        return;
    m_answered = true;
    const QCheckBox* both = view() ? view()->findChild<QCheckBox*>(QStringLiteral("chkBothLanguages")) : nullptr;
    // A missing check box counts as unchecked and gives option 1.
    const int textOption = both && both->isChecked() ? kBothLanguages : kTranslationAlone;
    // The answer may present a composer from the screen, so the scene is gone first.
    closePresentedScene(this, [completion = m_completion, action, textOption] {
        if (completion)
            completion(action, textOption);
    });
}
