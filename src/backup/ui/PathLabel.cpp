/*
 * A plain-text label that keeps the full path, shows it shortened in the middle to the label's
 * current width, and shortens it again on each resize, with the full path as tooltip.
 */
#include "PathLabel.h"

#include <QFontMetrics>

namespace backup::ui {

PathLabel::PathLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // An ignored width lets layouts shrink the label freely; the shortened text then fits.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void PathLabel::setPath(const QString &path)
{
    m_path = path;
    setToolTip(path);
    updateShownText();
}

QSize PathLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize PathLabel::sizeHint() const
{
    // A long path must not widen its window; it is shortened instead.
    return {fontMetrics().averageCharWidth() * 20, QLabel::sizeHint().height()};
}

void PathLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateShownText();
}

void PathLabel::updateShownText()
{
    setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, qMax(0, contentsRect().width())));
}

} // namespace backup::ui
