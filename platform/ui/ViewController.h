#pragma once
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// A screen: the controller of one scene's view. The view owns its controller (the controller is a child of
// the view), so a screen ends when its view is deleted. Appearance calls come from the stack or popover that
// shows the view; presentation and segues go through the storyboard the screen came from.
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QWidget* view() const { return m_view; }
    // Takes the scene's root view; the controller becomes its child and connects its outlets (awakeFromNib).
    void setView(QWidget* view);
    // Runs viewDidLoad once; whatever shows the view calls it first, so a segue's preparation comes before it.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_loaded; }
    Storyboard* storyboard() const { return m_storyboard; }
    void setStoryboard(Storyboard* storyboard) { m_storyboard = storyboard; }

    virtual void awakeFromNib() {}
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void prepareForSegue(StoryboardSegue& segue, QObject* sender);

    // The storyboard's segue of that name: the destination scene is made, prepared, then presented.
    // Answers the destination, or null when the storyboard has no such segue or scene.
    ViewController* performSegueWithIdentifier(const QString& identifier, QObject* sender);
    // Covers this screen's stack with another screen.
    void presentViewController(ViewController* controller, bool animated, std::function<void()> completion = {});
    // Ends the screen this one presented, or this screen when it was presented itself.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    ViewController* presentingViewController() const { return m_presenting; }
    ViewController* presentedViewController() const { return m_presented; }

    bool isVisible() const { return m_visible; }

    // The desktop's keys for the scene. They are asked only when the control that has the focus left the key
    // alone (a text view keeps Return for its new line, an open list its Escape); each answers whether it did
    // something. Return or Enter on a focused push or tool button presses that button and asks nothing.
    // Escape: cancel or close the scene.
    virtual bool cancelByKey() { return false; }
    // Return or Enter: the scene's default action.
    virtual bool performDefaultByKey() { return false; }
    // The control that takes the focus when the scene appears and chooses none itself: the root by default, so
    // that the scene's keys reach it before the user picks a control.
    virtual QWidget* preferredFocusWidget() const { return m_view; }

    // Called by whatever shows the view: a pair of will/did calls per appearance or disappearance.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

private:
    // Gives the appearing scene the focus: where it was when the scene last disappeared, else the preferred one.
    void takeFocus();
    bool holdsFocus() const;

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_focusWhenDisappearing;
    QPointer<Storyboard> m_storyboard;
    QPointer<ViewController> m_presenting;
    QPointer<ViewController> m_presented;
    bool m_visible = false;
    bool m_loaded = false;
    int m_transition = 0; // 1 appearing, -1 disappearing, 0 none
    bool m_transitionAnimated = false;
};
