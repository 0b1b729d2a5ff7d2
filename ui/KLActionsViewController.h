#pragma once
#include "ui/AnswerScene.h"

#include <functional>

// The actions scenes ("Sharing", "Sharing-iPhone4", "Options"): each button carries its action (1 to 11) in the
// dynamic property "action"; the check box chkBothLanguages asks for both languages (text option 2). The scene
// closes itself, then calls back.
class KLActionsViewController : public AnswerScene {
    Q_OBJECT
public:
    KLActionsViewController() : AnswerScene("action") {}
    using CompletionHandler = std::function<void(int action, int textOption)>;
    static void registerClass();

    void setCompletionHandler(CompletionHandler handler) { m_completion = std::move(handler); }
    // Enables the buttons of action 8 (speak the translation).
    void setEnableSpeakButton(bool enabled);
    // Enables the buttons of action 11 (rate the app in the store).
    void setEnableRateButton(bool enabled);

    void awakeFromNib() override;
    // The user's choice, as a button reports it.
    void answer(int action);

private:
    CompletionHandler m_completion;
    bool m_answered = false;
};
