#pragma once
#include <QFrame>
#include <QPointer>

class ViewController;

// A bubble with an arrow pointing at a control, holding another screen (a pad's secondary scenes).
// It closes on a click outside or by dismissal; its screen ends with it.
class Popover : public QFrame {
    Q_OBJECT
public:
    static Popover* present(ViewController* presenter, ViewController* content, QWidget* anchor);
    // A popover made but not shown yet, so that a segue's preparation can set it up; show() presents it.
    static Popover* make(ViewController* content, QWidget* anchor);
    void presentMade();
    // The popover a view is shown in, or null.
    static Popover* of(const QWidget* view);

    ViewController* content() const { return m_content; }
    void dismiss();
    // The size of the content, the arrow and the border around it apart.
    void setContentSize(const QSize& size);

signals:
    void dismissed();
    // Closed by the user (a click outside), not by dismiss().
    void dismissedByUser();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Popover(ViewController* content, QWidget* anchor);
    void placeNear(QWidget* anchor);

    QPointer<ViewController> m_content;
    QPointer<QWidget> m_anchor;
    bool m_dismissedByApp = false;
    bool m_arrowUp = true;
    int m_arrowX = 0;
    bool m_ended = false;
};
