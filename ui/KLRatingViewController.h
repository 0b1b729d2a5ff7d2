#pragma once
#include "ui/AnswerScene.h"

#include <functional>

// The rating scenes ("Rating_Opinion", "Rating_Rate", "Rating_Email"): each button carries its answer code in the
// dynamic property "answer". The scene closes itself, then calls back once.
class KLRatingViewController : public AnswerScene {
    Q_OBJECT
public:
    KLRatingViewController() : AnswerScene("answer") {}
    using CompletionHandler = std::function<void(int answer)>;
    static void registerClass();

    void setCompletionHandler(CompletionHandler handler) { m_completion = std::move(handler); }
    // Enables the buttons of answer 4 (rate the app in the store).
    void setEnableRateButton(bool enabled);
    // Enables the buttons of answer 3 (write to the app's support address).
    void setEnableWriteButton(bool enabled);
    void awakeFromNib() override;
    void answer(int code);

private:
    CompletionHandler m_completion;
    bool m_answered = false;
};
