/*
 * Shows a ViewController's view in a frameless popup window beside an anchor widget, drawn as a
 * rounded bubble with an arrow pointing at the anchor. make builds the popup hidden, and
 * presentMade shows it between the content's begin and end of an appearance transition; present
 * does both. placeNear chooses the position, the arrow's side and its x offset, which paintEvent
 * reads to draw the outline. However the popup hides, hideEvent ends the content's appearance
 * once, emits dismissed (and dismissedByUser unless dismiss was called), then deletes the popover
 * later.
 */
#include "platform/ui/Popover.h"

#include "platform/ui/ViewController.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Height of the arrow and half its base width; the layout's top or bottom margin reserves this
// much room for it.
constexpr int kArrow = 12;
// Corner radius of the bubble; half of it pads the content on every side.
constexpr int kRadius = 10;
}

// With an anchor, the popup is parented to the anchor's window; without one it is a top-level
// popup.
Popover::Popover(ViewController* content, QWidget* anchor)
    : QFrame(anchor ? anchor->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint),
      m_content(content)
{
    setObjectName(QStringLiteral("Popover"));
    // Lets the corners outside the rounded path, and the area beside the arrow, show through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // These margins assume the arrow is on top, e.g. 5, 17, 5, 5; placeNear moves the extra kArrow
    // to the bottom when it flips the bubble.
    layout->setContentsMargins(kRadius / 2, kArrow + kRadius / 2, kRadius / 2, kRadius / 2);
    QWidget* view = content->view();
    // A valid hint is grown to at least 320×240, e.g. a 200×400 hint gives 320×400; without a hint
    // the content gets 360×480.
    const QSize size = view->sizeHint().isValid() ? view->sizeHint().expandedTo(QSize(320, 240)) : QSize(360, 480);
    layout->addWidget(view);
    view->show();
    // Adds the margins, 10 across and 22 down, so 320×400 content gives a 330×422 popup.
    resize(size + QSize(kRadius, kArrow + kRadius));
    // Kept so that setContentSize can place the popup again; if the anchor is destroyed, the
    // pointer becomes null and placeNear leaves the popup where it is.
    m_anchor = anchor;
    placeNear(anchor);
}

void Popover::setContentSize(const QSize& size)
{
    // Fixing the view's size stops the layout from stretching it, and the frame is then sized with
    // the same margins as in the constructor.
    if (m_content && m_content->view())
        m_content->view()->setFixedSize(size);
    resize(size + QSize(kRadius, kArrow + kRadius));
    // Placed again because a new width changes the centred x, and a new height can change which
    // side fits.
    placeNear(m_anchor);
}

Popover* Popover::present(ViewController* presenter, ViewController* content, QWidget* anchor)
{
    if (!content || !content->view())
        return nullptr;
    Q_UNUSED(presenter);
    Popover* popover = make(content, anchor);
    popover->presentMade();
    return popover;
}

Popover* Popover::make(ViewController* content, QWidget* anchor)
{
    if (!content || !content->view())
        return nullptr;
    return new Popover(content, anchor);
}

// hideEvent makes the matching disappearance transition for the content.
void Popover::presentMade()
{
    if (m_content)
        m_content->beginAppearanceTransition(true, true);
    show();
    if (m_content)
        m_content->endAppearanceTransition();
}

// Starts at the view's parent, so a Popover passed in is found only through an ancestor; returns
// null when there is none.
Popover* Popover::of(const QWidget* view)
{
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* popover = qobject_cast<Popover*>(w))
            return popover;
    return nullptr;
}

void Popover::dismiss()
{
    // Set before close() so that the hideEvent that follows does not emit dismissedByUser.
    m_dismissedByApp = true;
    close();
}

void Popover::placeNear(QWidget* anchor)
{
    if (!anchor)
        return;
    // Global coordinates, because the popup is a separate window placed on the screen.
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QRect screen = (anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // Centred on the anchor, then clamped to the screen; the max keeps the bounds valid when the
    // popup is wider than the screen. E.g. anchor centre 100 and width 330 give -65, which is
    // clamped to the left edge.
    int x = anchorRect.center().x() - width() / 2;
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() - width()));
    int y = anchorRect.bottom();
    // Stays below when it fits there, or when it would not fit above either; it flips only when
    // below overflows and above fits.
    m_arrowUp = y + height() <= screen.bottom() || anchorRect.top() - height() < screen.top();
    if (!m_arrowUp) {
        y = anchorRect.top() - height();
        auto* layout = this->layout();
        // Moves the arrow's room from the top margin to the bottom margin.
        layout->setContentsMargins(kRadius / 2, kRadius / 2, kRadius / 2, kArrow + kRadius / 2);
    }
    // The arrow tip in the popup's own coordinates is kept at least 22 from each side, clear of
    // the corners. E.g. anchor centre 100 with x 0 gives 100; a centre at 5 gives 22.
    m_arrowX = std::clamp(anchorRect.center().x() - x, kRadius + kArrow,
                          std::max(kRadius + kArrow, width() - kRadius - kArrow));
    move(x, y);
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The body leaves kArrow free on the arrow's side; the half-pixel insets keep the 1-pixel
    // outline inside the widget.
    const QRectF body =
        m_arrowUp ? QRectF(rect()).adjusted(0.5, kArrow, -0.5, -0.5) : QRectF(rect()).adjusted(0.5, 0.5, -0.5, -kArrow);
    QPainterPath path;
    path.addRoundedRect(body, kRadius, kRadius);
    QPainterPath arrow;
    if (m_arrowUp) {
        // The base reaches one pixel into the body, so the union leaves no gap at the join.
        arrow.moveTo(m_arrowX - kArrow, kArrow + 1);
        arrow.lineTo(m_arrowX, 0.5);
        arrow.lineTo(m_arrowX + kArrow, kArrow + 1);
    } else {
        arrow.moveTo(m_arrowX - kArrow, height() - kArrow - 1);
        arrow.lineTo(m_arrowX, height() - 0.5);
        arrow.lineTo(m_arrowX + kArrow, height() - kArrow - 1);
    }
    arrow.closeSubpath();
    // A single united outline, so no border is drawn across the arrow's base.
    path = path.united(arrow);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawPath(path);
}

void Popover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Runs the teardown once, even if another hide arrives before deleteLater takes effect.
    if (m_ended)
        return;
    m_ended = true;
    if (m_content) {
        m_content->beginAppearanceTransition(false, true);
        m_content->endAppearanceTransition();
    }
    // dismissed is emitted on every close, dismissedByUser only when dismiss() did not set the
    // flag, e.g. when a click outside closes the Qt::Popup.
    emit dismissed();
    if (!m_dismissedByApp)
        emit dismissedByUser();
    // Deferred deletion, because this runs inside the popover's own event handling.
    deleteLater();
}
