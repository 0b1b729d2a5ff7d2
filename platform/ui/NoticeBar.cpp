/*
 * Keeps one process-wide label across the top of a window for the latest notice. present styles
 * and sizes it, then shows a replacement in place or starts slideTo, whose animation calls
 * setRevealed. setRevealed moves the label and, through reserve, pads the top of the window's
 * content by as many pixels. reserve remembers which widget it padded and by how much, so the
 * padding comes back out when the bar changes window or slides away.
 */
#include "platform/ui/NoticeBar.h"

#include "platform/SharedInstance.h"
#include "platform/ui/PlainText.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <memory>

namespace {
// Room above and below the text, and beside it when a long text meets a narrow window.
constexpr int kMarginAbove = 4;
constexpr int kMarginBelow = 5;
constexpr int kMarginBeside = 8;
constexpr int kInMs = 300;
constexpr int kBounceMs = 550;
constexpr int kOutMs = 220;

// What moves down for the bar: a main window's central widget (so that the window's minimum size stays), else
// the window itself.
QWidget* contentOf(QWidget* window)
{
    // A main window without a central widget moves as a whole.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        return main->centralWidget() ? main->centralWidget() : window;
    return window;
}
}

NoticeBar& NoticeBar::shared()
{
    return *SharedInstance<NoticeBar>::get([] { return new NoticeBar(); });
}

void NoticeBar::resetForTesting()
{
    auto& bar = SharedInstance<NoticeBar>::holder();
    if (bar) {
        // The padding goes back to the content before the bar is deleted, so the window keeps its
        // own margins.
        bar->reserve(nullptr, 0);
        if (bar->m_bar)
            delete bar->m_bar.data();
    }
    bar.reset();
}

NoticeBar::NoticeBar()
{
    m_dismissTimer.setSingleShot(true);
    connect(&m_dismissTimer, &QTimer::timeout, this, &NoticeBar::dismiss);
    m_current = defaultStyle();
}

NoticeStyle NoticeBar::defaultStyle()
{
    NoticeStyle style;
    QFont font = QApplication::font();
    font.setPointSizeF(12);
    style.font = font;
    return style;
}

void NoticeBar::registerStyle(const QString& name, const std::function<NoticeStyle(NoticeStyle)>& prepare)
{
    // The name is set after the preparation, so the registered style always carries its key.
    NoticeStyle style = prepare ? prepare(defaultStyle()) : defaultStyle();
    style.name = name;
    m_styles.insert(name, style);
}

NoticeStyle NoticeBar::style(const QString& name) const { return m_styles.value(name, defaultStyle()); }

void NoticeBar::setHost(QWidget* window) { m_host = window ? window->window() : nullptr; }

void NoticeBar::showNotice(const QString& text) { present(text, defaultStyle(), 0); }

void NoticeBar::showNotice(const QString& text, const QString& styleName) { present(text, style(styleName), 0); }

void NoticeBar::showNotice(const QString& text, const QString& styleName, double dismissAfterSeconds)
{
    present(text, style(styleName), dismissAfterSeconds);
}

QLabel* NoticeBar::ensureBar()
{
    QWidget* host = m_host ? m_host.data() : QApplication::activeWindow();
    if (!host)
        return nullptr;
    // In another window now: the old window's padding is given back and a new bar starts fully
    // hidden.
    if (m_bar && m_bar->parentWidget() != host) {
        reserve(nullptr, 0);
        m_revealed = 0;
        delete m_bar.data();
    }
    if (!m_bar) {
        // The bar spans its window, also after the window is resized.
        host->installEventFilter(this);
        m_bar = PlainText::label(QString(), host);
        m_bar->setObjectName(QStringLiteral("NoticeBar"));
        m_bar->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_revealed = 0;
        m_bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_bar->hide();
    }
    return m_bar;
}

void NoticeBar::present(const QString& text, const NoticeStyle& style, double dismissAfterSeconds)
{
    const bool wasShowing = m_showing;
    m_showing = true;
    m_text = text;
    m_current = style;
    m_dismissTimer.stop();
    // A notice that goes by itself counts its time from when it is shown.
    const auto startTimer = [this, dismissAfterSeconds] {
        if (dismissAfterSeconds > 0)
            m_dismissTimer.start(static_cast<int>(dismissAfterSeconds * 1000));
    };

    QLabel* bar = ensureBar();
    // With no window the text and style are still recorded, and the timer still ends the notice.
    if (!bar) {
        startTimer();
        return;
    }
    bar->setText(text);
    bar->setFont(style.font);
    bar->setStyleSheet(QStringLiteral("QLabel#NoticeBar { background: %1; color: %2; }")
                           .arg(style.barColor.name(QColor::HexArgb), style.textColor.name(QColor::HexArgb)));
    // As tall as the text at its font, whole descenders included, with the style's offset above it.
    const int above = kMarginAbove + qRound(style.textOffset);
    bar->setContentsMargins(kMarginBeside, above, kMarginBeside, kMarginBelow);
    // With textOffset 2.4 and a font 17 high, above is 4 + 2 = 6 and height 6 + 17 + 5 = 28.
    const int height = above + bar->fontMetrics().height() + kMarginBelow;
    // Fully revealed with no slide running: a replacement, even of another height, shows at once
    // at its full height; otherwise the bar slides on from where it is, for instance in from half
    // way while it was sliding out.
    const bool inPlace = wasShowing && m_revealed == bar->height() && !m_slide;
    bar->resize(bar->parentWidget()->width(), height);
    setRevealed(inPlace ? height : m_revealed);
    bar->raise();
    bar->show();
    startTimer();
    if (inPlace)
        return; // a replacement shows in place
    const bool bounce = style.entrance == NoticeStyle::Entrance::Bounce;
    slideTo(height, bounce ? kBounceMs : kInMs, bounce ? QEasingCurve::OutBounce : QEasingCurve::OutCubic);
}

void NoticeBar::slideTo(int pixels, int ms, QEasingCurve::Type easing)
{
    // A new slide takes over from one still running, from where the bar is.
    if (m_slide)
        delete m_slide.data();
    // Parented to the bar so it goes with it; DeleteWhenStopped clears m_slide, which present
    // reads as no slide running.
    auto* slide = new QVariantAnimation(m_bar);
    slide->setStartValue(m_revealed);
    slide->setEndValue(pixels);
    slide->setDuration(ms);
    slide->setEasingCurve(easing);
    connect(slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setRevealed(value.toInt()); });
    // Hides only after a slide out; a slide in ends with m_showing true.
    connect(slide, &QVariantAnimation::finished, this, [this] {
        if (m_bar && !m_showing)
            m_bar->hide();
    });
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void NoticeBar::setRevealed(int pixels)
{
    m_revealed = pixels;
    if (!m_bar)
        return;
    // A bar 28 high revealed 10 sits at y = -18, its bottom 10 pixels showing.
    m_bar->move(0, pixels - m_bar->height());
    reserve(contentOf(m_bar->parentWidget()), pixels);
}

void NoticeBar::reserve(QWidget* content, int pixels)
{
    // A padded widget that is gone leaves nothing to give back.
    if (!m_reservedIn)
        m_reserved = 0;
    if (m_reservedIn && m_reservedIn != content) {
        QMargins margins = m_reservedIn->contentsMargins();
        margins.setTop(margins.top() - m_reserved);
        m_reservedIn->setContentsMargins(margins);
        m_reserved = 0;
    }
    m_reservedIn = content;
    if (!content || pixels == m_reserved)
        return;
    QMargins margins = content->contentsMargins();
    // Changed by the difference only: a top margin of 3 with 10 reserved, going to 28, becomes 3 -
    // 10 + 28 = 21, the widget's own 3 plus 28.
    margins.setTop(margins.top() - m_reserved + pixels);
    content->setContentsMargins(margins);
    m_reserved = pixels;
}

bool NoticeBar::eventFilter(QObject* watched, QEvent* event)
{
    // The width follows the window; the height stays as present set it.
    if (event->type() == QEvent::Resize && m_bar && watched == m_bar->parentWidget())
        m_bar->resize(static_cast<QWidget*>(watched)->width(), m_bar->height());
    return QObject::eventFilter(watched, event);
}

void NoticeBar::dismiss()
{
    // Stopped even when nothing shows, so a direct call also cancels a pending timer.
    m_dismissTimer.stop();
    if (!m_showing)
        return;
    m_showing = false;
    if (m_bar)
        slideTo(0, kOutMs, QEasingCurve::OutCubic);
}
