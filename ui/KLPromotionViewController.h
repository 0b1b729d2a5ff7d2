#pragma once
#include "platform/ui/ViewController.h"

#include <QPointer>

class KLViewController;

// The promotion scene and the promotion lists. Buttons tagged 1 or 2 open a promotion list from the
// conversation screen that showed the scene; btnClose closes it.
class KLPromotionViewController : public ViewController {
    Q_OBJECT
public:
    static void registerClass();
    void awakeFromNib() override;
    // Escape closes the scene without an answer; Return presses the default answer, which has the focus first.
    bool cancelByKey() override;
    bool performDefaultByKey() override;
    QWidget* preferredFocusWidget() const override;
    void setConversationScreen(KLViewController* screen) { m_screen = screen; }

private:
    QPointer<KLViewController> m_screen;
};
