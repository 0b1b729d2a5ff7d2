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

    // Called by whatever shows the view: a pair of will/did calls per appearance or disappearance.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

private:
    QPointer<QWidget> m_view;
    QPointer<Storyboard> m_storyboard;
    QPointer<ViewController> m_presenting;
    QPointer<ViewController> m_presented;
    bool m_visible = false;
    bool m_loaded = false;
    int m_transition = 0; // 1 appearing, -1 disappearing, 0 none
    bool m_transitionAnimated = false;
};
