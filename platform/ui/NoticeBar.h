#pragma once
#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <functional>

// How a notice looks and comes in.
struct NoticeStyle {
    enum class Entrance { SlideDown, Bounce };
    QString name;
    QColor barColor = Qt::white;
    QColor textColor = QColor::fromRgbF(0.5, 0.5, 0.5);
    QFont font;
    double textOffset = 0.0; // points below the bar's own text position
    Entrance entrance = Entrance::SlideDown;
};

// The notice bar at the top of the window: one short text at a time in a named style, sliding or dropping
// in, until it is dismissed, replaced, or its own timer ends it. Process-wide, like a status bar. It is as tall
// as its text needs and takes a strip of its own: while it shows, the window's content moves down by its
// height, so that it covers no control.
class NoticeBar : public QObject {
    Q_OBJECT
public:
    static NoticeBar& shared();
    static void resetForTesting();

    static NoticeStyle defaultStyle();
    // The preparation step gets a copy of the default style; its result replaces any style of that name.
    void registerStyle(const QString& name, const std::function<NoticeStyle(NoticeStyle)>& prepare);
    bool hasStyle(const QString& name) const { return m_styles.contains(name); }
    NoticeStyle style(const QString& name) const; // the default style for a name never registered

    // The window the bar shows in (the active window when none was given).
    void setHost(QWidget* window);

    void showNotice(const QString& text);
    void showNotice(const QString& text, const QString& styleName);
    void showNotice(const QString& text, const QString& styleName, double dismissAfterSeconds);
    void dismiss();

    bool isShowing() const { return m_showing; }
    QString text() const { return m_showing ? m_text : QString(); }
    NoticeStyle currentStyle() const { return m_current; }
    QLabel* barWidget() const { return m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NoticeBar();
    void present(const QString& text, const NoticeStyle& style, double dismissAfterSeconds);
    QLabel* ensureBar();
    // Moves the bar to show `pixels` of its height, from 0 (gone) to its full height, over `ms`.
    void slideTo(int pixels, int ms, QEasingCurve::Type easing);
    void setRevealed(int pixels);
    // The strip of the window's content given up to the bar.
    void reserve(QWidget* content, int pixels);

    QHash<QString, NoticeStyle> m_styles;
    QPointer<QWidget> m_host;
    QPointer<QLabel> m_bar;
    QPointer<QVariantAnimation> m_slide;
    int m_revealed = 0;
    QPointer<QWidget> m_reservedIn;
    int m_reserved = 0;
    QTimer m_dismissTimer;
    bool m_showing = false;
    QString m_text;
    NoticeStyle m_current;
};
