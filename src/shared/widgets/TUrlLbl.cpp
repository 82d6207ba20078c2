/*
 * A label whose text colour follows the mouse. It is blue at rest, uses the move colour while
 * hovered and the down colour while pressed, and the active colour replaces the hover and rest
 * colours once setActiveLbl(true) was called. The colour is kept in the palette's WindowText role,
 * so textColor() reads back whatever was set last.
 */
#include "TUrlLbl.h"

#include <QMouseEvent>

namespace shared::widgets {

TUrlLbl::TUrlLbl(QWidget *parent) : QLabel(parent)
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    // Plain text, so an address with markup characters shows literally.
    setTextFormat(Qt::PlainText);
    setTextColor(m_oldColor);
}

QColor TUrlLbl::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void TUrlLbl::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void TUrlLbl::setActiveLbl(bool active)
{
    m_activeLbl = active;
    setTextColor(active ? m_colorActive : m_oldColor);
}

void TUrlLbl::setFontColorActiveLbl(const QColor &color)
{
    m_colorActive = color;
    // This only repaints. The new colour appears at the next state change that picks it, even if
    // the label is already active.
    update();
}

void TUrlLbl::setFontColorMouseDown(const QColor &color)
{
    m_colorMouseDown = color;
    update();
}

void TUrlLbl::setFontColorMouseMove(const QColor &color)
{
    m_colorMouseMove = color;
    update();
}

void TUrlLbl::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    m_mouseEnter = true;
    setTextColor(m_activeLbl ? m_colorActive : m_colorMouseMove);
}

void TUrlLbl::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    m_mouseEnter = false;
    setTextColor(m_activeLbl ? m_colorActive : m_oldColor);
}

void TUrlLbl::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    // The pressed colour is shown even on an active label until the release.
    setTextColor(m_colorMouseDown);
}

void TUrlLbl::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A click is a release over the label; releasing elsewhere only restores the colour.
    const bool inside = rect().contains(event->position().toPoint());
    m_mouseEnter = inside;
    setTextColor(inside ? m_colorMouseMove : m_oldColor);
    if (m_activeLbl)
        setTextColor(m_colorActive);
    if (inside && event->button() == Qt::LeftButton)
        emit clicked();
}

} // namespace shared::widgets
