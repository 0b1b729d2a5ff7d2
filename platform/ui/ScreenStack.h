#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class ViewController;

// The window's screens, the presented ones on top of their presenters. Each screen fills the stack within its
// contents margins; a modal screen slides up over the one below, which disappears once covered and appears again
// on dismissal.
class ScreenStack : public QWidget {
    Q_OBJECT
public:
    explicit ScreenStack(QWidget* parent = nullptr);

    void setRootViewController(ViewController* controller);
    ViewController* rootViewController() const;
    ViewController* topViewController() const;

    void push(ViewController* controller, bool animated, std::function<void()> completion);
    // Removes `controller` and every screen above it; the one below appears again.
    void pop(ViewController* controller, bool animated, std::function<void()> completion);

    // The stack that shows a view, or null.
    static ScreenStack* of(const QWidget* view);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void layOutScreens();

    std::vector<QPointer<ViewController>> m_screens;
    bool m_shown = false;
};
