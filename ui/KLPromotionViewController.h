#pragma once
#include "ui/AnswerScene.h"

#include <QPointer>

class KLViewController;

// The promotion scene and the promotion lists. Buttons tagged 1 or 2 open a promotion list from the
// conversation screen that showed the scene; btnClose closes it.
class KLPromotionViewController : public AnswerScene {
    Q_OBJECT
public:
    KLPromotionViewController() : AnswerScene("tag") {}
    static void registerClass();
    void awakeFromNib() override;
    void setConversationScreen(KLViewController* screen) { m_screen = screen; }

private:
    QPointer<KLViewController> m_screen;
};
