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
    // The popover a view is shown in, or null.
    static Popover* of(const QWidget* view);

    ViewController* content() const { return m_content; }
    void dismiss();

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Popover(ViewController* content, QWidget* anchor);
    void placeNear(QWidget* anchor);

    QPointer<ViewController> m_content;
    bool m_arrowUp = true;
    int m_arrowX = 0;
    bool m_ended = false;
};
