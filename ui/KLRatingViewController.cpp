/*
 * Registers the rating scene, sends every answer button's code to answer, lets the opener enable
 * the rate and write buttons, and reports one answer after the scene has closed.
 */
#include "ui/KLRatingViewController.h"

#include "platform/ui/Storyboard.h"
#include "ui/SceneClosing.h"

void KLRatingViewController::registerClass()
{
    Storyboard::registerViewControllerClass(QStringLiteral("KLRatingViewController"),
                                            [] { return new KLRatingViewController(); });
}

void KLRatingViewController::awakeFromNib()
{
    connectAnswerButtons(this, "answer", [this](int code) { answer(code); });
}

void KLRatingViewController::setEnableRateButton(bool enabled)
{
    constexpr int kRateAnswer = 4;
    enableAnswerButtons(this, "answer", kRateAnswer, enabled);
}

void KLRatingViewController::setEnableWriteButton(bool enabled)
{
    constexpr int kWriteAnswer = 3;
    enableAnswerButtons(this, "answer", kWriteAnswer, enabled);
}

void KLRatingViewController::answer(int code)
{
    // Later presses from any button are ignored, so the completion runs at most once.
    if (m_answered)
        return;
    m_answered = true;
    // The answer may open another rating scene from the screen, so this one is gone first.
    closePresentedScene(this, [completion = m_completion, code] {
        if (completion)
            completion(code);
    });
}
