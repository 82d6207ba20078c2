// A label that shows a clickable link: underlined, hand cursor, its colour following the mouse.
#pragma once

#include <QColor>
#include <QLabel>

namespace shared::widgets {

// It opens nothing itself; the dialog that owns it reacts to clicked().
class TUrlLbl final : public QLabel
{
    Q_OBJECT
public:
    explicit TUrlLbl(QWidget *parent = nullptr);

    bool activeLbl() const { return m_activeLbl; }
    // An active link (for instance one already visited) keeps its own colour.
    void setActiveLbl(bool active);
    void setFontColorActiveLbl(const QColor &color);
    void setFontColorMouseDown(const QColor &color);
    void setFontColorMouseMove(const QColor &color);

    // The colour the text is drawn in right now.
    QColor textColor() const;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setTextColor(const QColor &color);

    bool m_activeLbl = false;
    bool m_mouseEnter = false;
    QColor m_colorActive{0x80, 0x00, 0x80};  // purple
    QColor m_colorMouseDown{Qt::white};
    QColor m_colorMouseMove{Qt::red};
    QColor m_oldColor{Qt::blue};
};

} // namespace shared::widgets
