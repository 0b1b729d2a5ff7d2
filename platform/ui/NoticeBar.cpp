#include "platform/ui/NoticeBar.h"

#include <QApplication>
#include <QEvent>
#include <QPropertyAnimation>
#include <memory>

namespace {
constexpr int kBarHeight = 26;
constexpr int kInMs = 300;
constexpr int kBounceMs = 550;
constexpr int kOutMs = 220;

std::unique_ptr<NoticeBar>& instance()
{
    static std::unique_ptr<NoticeBar> bar;
    return bar;
}
}

NoticeBar& NoticeBar::shared()
{
    auto& bar = instance();
    if (!bar)
        bar.reset(new NoticeBar());
    return *bar;
}

void NoticeBar::resetForTesting()
{
    auto& bar = instance();
    if (bar && bar->m_bar)
        delete bar->m_bar.data();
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
    if (m_bar && m_bar->parentWidget() != host) {
        delete m_bar.data();
    }
    if (!m_bar) {
        // The bar spans its window, also after the window is resized.
        host->installEventFilter(this);
        m_bar = new QLabel(host);
        m_bar->setObjectName(QStringLiteral("NoticeBar"));
        m_bar->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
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
    if (dismissAfterSeconds > 0)
        m_dismissTimer.start(static_cast<int>(dismissAfterSeconds * 1000));

    QLabel* bar = ensureBar();
    if (!bar)
        return;
    bar->setText(text);
    bar->setFont(style.font);
    bar->setStyleSheet(QStringLiteral("QLabel#NoticeBar { background: %1; color: %2; padding-top: %3px; }")
                           .arg(style.barColor.name(QColor::HexArgb), style.textColor.name(QColor::HexArgb))
                           .arg(4 + qRound(style.textOffset)));
    const int width = bar->parentWidget()->width();
    bar->resize(width, kBarHeight);
    bar->raise();
    bar->show();
    if (wasShowing && bar->y() == 0)
        return; // a replacement shows in place
    auto* in = new QPropertyAnimation(bar, "pos", bar);
    in->setStartValue(QPoint(0, -kBarHeight));
    in->setEndValue(QPoint(0, 0));
    in->setDuration(style.entrance == NoticeStyle::Entrance::Bounce ? kBounceMs : kInMs);
    in->setEasingCurve(style.entrance == NoticeStyle::Entrance::Bounce ? QEasingCurve::OutBounce
                                                                       : QEasingCurve::OutCubic);
    in->start(QAbstractAnimation::DeleteWhenStopped);
}

bool NoticeBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_bar && watched == m_bar->parentWidget())
        m_bar->resize(static_cast<QWidget*>(watched)->width(), kBarHeight);
    return QObject::eventFilter(watched, event);
}

void NoticeBar::dismiss()
{
    m_dismissTimer.stop();
    if (!m_showing)
        return;
    m_showing = false;
    if (!m_bar)
        return;
    QPointer<QLabel> bar = m_bar;
    auto* out = new QPropertyAnimation(bar, "pos", bar);
    out->setStartValue(bar->pos());
    out->setEndValue(QPoint(0, -kBarHeight));
    out->setDuration(kOutMs);
    connect(out, &QPropertyAnimation::finished, bar, [this, bar] {
        if (bar && !m_showing)
            bar->hide();
    });
    out->start(QAbstractAnimation::DeleteWhenStopped);
}
