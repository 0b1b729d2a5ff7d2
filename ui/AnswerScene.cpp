/*
 * Handles keys and focus for answer scenes: Escape closes the scene, while Return clicks, and the
 * focus goes to, the button defaultAnswerButton finds through the answer property.
 */
#include "ui/AnswerScene.h"

#include "ui/SceneClosing.h"

#include <QAbstractButton>

bool AnswerScene::cancelByKey()
{
    closePresentedScene(this);
    return true;
}

bool AnswerScene::performDefaultByKey()
{
    QAbstractButton* button = defaultAnswerButton(this, m_answerProperty);
    if (button)
        button->click();
    return button != nullptr;
}

QWidget* AnswerScene::preferredFocusWidget() const
{
    QAbstractButton* button = defaultAnswerButton(this, m_answerProperty);
    return button ? button : ViewController::preferredFocusWidget();
}
