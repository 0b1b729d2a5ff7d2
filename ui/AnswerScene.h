#pragma once
#include "platform/ui/ViewController.h"

// A presented scene whose buttons each carry an answer in the dynamic property `answerProperty`: Escape closes it
// without an answer, Return presses the default answer, which has the focus as the scene appears.
class AnswerScene : public ViewController {
    Q_OBJECT
public:
    explicit AnswerScene(const char* answerProperty) : m_answerProperty(answerProperty) {}

    bool cancelByKey() override;
    bool performDefaultByKey() override;
    QWidget* preferredFocusWidget() const override;

private:
    const char* m_answerProperty;
};
