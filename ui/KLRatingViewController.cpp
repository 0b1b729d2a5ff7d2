#include "ui/KLRatingViewController.h"

#include "platform/ui/Storyboard.h"
#include "ui/SceneClosing.h"

#include <QAbstractButton>

void KLRatingViewController::registerClass()
{
    Storyboard::registerViewControllerClass(QStringLiteral("KLRatingViewController"),
                                            [] { return new KLRatingViewController(); });
}

void KLRatingViewController::awakeFromNib()
{
    if (!view())
        return;
    for (QAbstractButton* button : view()->findChildren<QAbstractButton*>()) {
        if (button->objectName() == QLatin1String("btnClose")) {
            connect(button, &QAbstractButton::clicked, this, [this] { closePresentedScene(this); });
            continue;
        }
        const QVariant code = button->property("answer");
        if (code.isValid())
            connect(button, &QAbstractButton::clicked, this, [this, c = code.toInt()] { answer(c); });
    }
}

void KLRatingViewController::answer(int code)
{
    if (m_answered)
        return;
    m_answered = true;
    // The answer may open another rating scene from the screen, so this one is gone first.
    closePresentedScene(this, [completion = m_completion, code] {
        if (completion)
            completion(code);
    });
}
