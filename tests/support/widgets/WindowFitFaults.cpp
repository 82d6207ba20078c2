/*
 * Inspects a shown window for layout faults and returns one German message per fault, each naming
 * the widget and the sizes involved. windowFitFaults checks the window against its screen and its
 * own layout, then walks every visible descendant that belongs to that window. Each one is checked
 * against its parent. Those that are not part of another control also get layout, text and height
 * checks. Input controls of non-empty size are collected along the way and compared pairwise for
 * overlap at the end. The helpers only read geometry, size hints and font metrics; no widget is
 * changed.
 */
#include "WindowFitFaults.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace {

QString nameOf(const QWidget *widget)
{
    const QString className = QString::fromLatin1(widget->metaObject()->className());
    // Gives "name (Class)" when the widget has an object name, else the bare class name.
    return widget->objectName().isEmpty() ? className : widget->objectName() + u" ("_qs + className + u")"_qs;
}

QString describe(const QRect &rect)
{
    return u"%1,%2 %3x%4"_qs.arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString describe(const QSize &size)
{
    return u"%1x%2"_qs.arg(size.width()).arg(size.height());
}

QRect rectInWindow(const QWidget *widget, const QWidget &window)
{
    // Maps only the top-left corner into window coordinates; the size stays the widget's own.
    return {widget->mapTo(&window, QPoint(0, 0)), widget->size()};
}

// A widget inside the viewport of a scroll area is scrolled, not cut, when it
// reaches past what the viewport shows.
bool isScrolled(const QWidget *widget, const QWidget &window)
{
    // Walks the ancestors up to, but not including, the window; true as soon as one of them is the
    // viewport of the scroll area that is its parent.
    for (const QWidget *parent = widget->parentWidget(); parent != nullptr && parent != &window;
         parent = parent->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        if (area != nullptr && area->viewport() == parent)
            return true;
    }
    return false;
}

bool isInputControl(const QWidget *widget)
{
    // Buttons cover push, tool, check and radio buttons alike; item views count too, so anything
    // inside their viewport is treated as part of a control.
    return qobject_cast<const QLineEdit *>(widget) != nullptr || qobject_cast<const QComboBox *>(widget) != nullptr
           || qobject_cast<const QAbstractSpinBox *>(widget) != nullptr
           || qobject_cast<const QAbstractButton *>(widget) != nullptr
           || qobject_cast<const QPlainTextEdit *>(widget) != nullptr
           || qobject_cast<const QTextEdit *>(widget) != nullptr
           || qobject_cast<const QAbstractItemView *>(widget) != nullptr;
}

// Part of another control (the line edit of a combo box, the arrows of a tab bar):
// sized by that control, not by a layout.
bool isPartOfControl(const QWidget *widget, const QWidget &window)
{
    for (const QWidget *parent = widget->parentWidget(); parent != nullptr && parent != &window;
         parent = parent->parentWidget()) {
        // Any ancestor below the window that is an input control or tab bar makes the widget a
        // sub-part, which is then skipped by the layout, text, height and overlap checks.
        if (isInputControl(parent) || qobject_cast<const QTabBar *>(parent) != nullptr)
            return true;
    }
    return false;
}

// The text as drawn: "&&" is one "&", a single "&" marks the mnemonic and is not drawn.
QString shownText(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An "&" is dropped and the following character is kept as is: "&Open" gives "Open",
        // "a&&b" gives "a&b", and a trailing "&" stays because nothing follows it.
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    // Empty text yields one empty line and so a width of 0.
    for (const QString &line : text.split(u'\n'))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

void checkLabel(const QLabel *label, QStringList &faults)
{
    // Labels showing a pixmap or no text have nothing to measure.
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    if (label->wordWrap()) {
        // A wrapped label can always narrow its lines, so only the height its current width
        // demands is compared.
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            faults << u"%1: Zeilen brauchen %2 px Höhe, hat %3"_qs.arg(nameOf(label)).arg(needed).arg(label->height());
        return;
    }
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    int needed = 0;
    if (rich) {
        // Rich text is measured by laying it out with the label's font and no document margin,
        // rounding the ideal width up.
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        needed = qCeil(document.idealWidth());
    } else {
        // Mnemonics are stripped only when the label has a buddy; otherwise the raw text is
        // measured.
        const QString text = label->buddy() != nullptr ? shownText(label->text()) : label->text();
        needed = widestLine(label->fontMetrics(), text);
    }
    // Margin counts on both sides and a negative indent counts as 0: contents width 100, margin 4,
    // indent -1 leave 92 px.
    const int available = label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent());
    if (needed > available)
        faults << u"%1: Text \"%2\" braucht %3 px, hat %4"_qs.arg(nameOf(label), label->text()).arg(needed).arg(available);
    // This single-line height check also applies to multi-line unwrapped text.
    if (label->fontMetrics().height() > label->contentsRect().height())
        faults << u"%1: Text \"%2\" braucht %3 px Höhe, hat %4"_qs.arg(nameOf(label), label->text())
                      .arg(label->fontMetrics().height())
                      .arg(label->contentsRect().height());
}

// The width a push button needs for its text and icon, as the style lays them out.
int pushButtonWidth(const QPushButton *button)
{
    const QStyle *style = button->style();
    // Sum of the parts: text 60 px plus a 16 px icon plus 4 gives 80, then the menu indicator if
    // there is a menu, the button margin and two frame widths.
    int width = button->fontMetrics().horizontalAdvance(shownText(button->text()));
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    if (button->menu() != nullptr)
        width += style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
    return width + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
           + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
}

void checkButton(const QAbstractButton *button, QStringList &faults)
{
    // Height is checked before the text test, so buttons without text are still held to their
    // minimum height.
    if (button->height() < button->minimumSizeHint().height())
        faults << u"%1: %2 px hoch, braucht %3"_qs.arg(nameOf(button)).arg(button->height()).arg(button->minimumSizeHint().height());
    if (button->text().isEmpty())
        return;
    int needed = 0;
    if (const auto *tool = qobject_cast<const QToolButton *>(button)) {
        // Icon-only tool buttons show no text, so no width is required of them.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        needed = tool->sizeHint().width();
    } else if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        needed = pushButtonWidth(push);
    } else {
        needed = button->sizeHint().width(); // check box, radio button: indicator and text
    }
    if (needed > button->width())
        faults << u"%1: Text \"%2\" braucht %3 px, hat %4"_qs.arg(nameOf(button), shownText(button->text()))
                      .arg(needed)
                      .arg(button->width());
}

void checkTabBar(const QTabBar *bar, QStringList &faults)
{
    for (int tab = 0; tab < bar->count(); ++tab) {
        const QRect shown = bar->tabRect(tab);
        const int needed = bar->fontMetrics().horizontalAdvance(shownText(bar->tabText(tab)));
        // A tab fails when its rectangle sticks out of the bar or is narrower than its bare text,
        // with no padding counted.
        if (!bar->rect().contains(shown) || shown.width() < needed)
            faults << u"%1: Reiter \"%2\" bei %3, Text braucht %4 px"_qs.arg(nameOf(bar), shownText(bar->tabText(tab)),
                                                                            describe(shown))
                          .arg(needed);
    }
}

void checkTexts(const QWidget *widget, QStringList &faults)
{
    // Only the first matching kind is checked; a widget falls into at most one of these branches.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        checkLabel(label, faults);
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        checkButton(button, faults);
    else if (const auto *bar = qobject_cast<const QTabBar *>(widget))
        checkTabBar(bar, faults);
    else if (const auto *group = qobject_cast<const QGroupBox *>(widget)) {
        const QSize needed = group->minimumSizeHint();
        if (group->width() < needed.width() || group->height() < needed.height())
            faults << u"%1: %2, Titel und Inhalt brauchen %3"_qs.arg(nameOf(group), describe(group->size()), describe(needed));
    }
}

// Line edits, combo boxes and spin boxes lower than their minimum show their text cut at top and bottom.
void checkHeight(const QWidget *widget, QStringList &faults)
{
    if (qobject_cast<const QLineEdit *>(widget) == nullptr && qobject_cast<const QComboBox *>(widget) == nullptr
        && qobject_cast<const QAbstractSpinBox *>(widget) == nullptr)
        return;
    const int needed = widget->minimumSizeHint().height();
    if (widget->height() < needed)
        faults << u"%1: %2 px hoch, braucht %3"_qs.arg(nameOf(widget)).arg(widget->height()).arg(needed);
}

void checkLayout(const QWidget *widget, QStringList &faults)
{
    const QLayout *layout = widget->layout();
    // Widgets without a layout, or with a disabled one, are not held to a minimum.
    if (layout == nullptr || !layout->isEnabled())
        return;
    const QSize needed = layout->totalMinimumSize();
    // Wrapped texts trade width for height; their own check looks at their lines.
    const bool heightTooSmall = !layout->hasHeightForWidth() && widget->height() < needed.height();
    // Width is always compared; height only when the layout has no height-for-width.
    if (widget->width() < needed.width() || heightTooSmall)
        faults << u"%1: %2, der Inhalt braucht mindestens %3"_qs.arg(nameOf(widget), describe(widget->size()), describe(needed));
}

void checkInsideParent(const QWidget *widget, const QWidget &window, QStringList &faults)
{
    const QWidget *parent = widget->parentWidget();
    // Empty widgets, top-level widgets and scrolled contents are exempt.
    if (widget->size().isEmpty() || parent == nullptr || isScrolled(widget, window))
        return;
    // The test uses the parent's own coordinates; the message reports both rectangles in window
    // coordinates.
    if (!parent->rect().contains(widget->geometry()))
        faults << u"%1: bei %2 ragt aus %3 (%4)"_qs.arg(nameOf(widget), describe(rectInWindow(widget, window)),
                                                      nameOf(parent), describe(rectInWindow(parent, window)));
}

void checkOverlaps(const QList<const QWidget *> &controls, const QWidget &window, QStringList &faults)
{
    // Each unordered pair is compared once.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget *first = controls.at(i);
            const QWidget *second = controls.at(j);
            // A control and one of its descendants share space by design and are not reported.
            if (first->isAncestorOf(second) || second->isAncestorOf(first))
                continue;
            const QRect a = rectInWindow(first, window);
            const QRect b = rectInWindow(second, window);
            // QRect::intersects needs a shared pixel, so edge-to-edge neighbours pass: 0,0 10x10
            // and 10,0 10x10 give no fault.
            if (a.intersects(b))
                faults << u"%1 (%2) und %3 (%4) überlappen"_qs.arg(nameOf(first), describe(a), nameOf(second), describe(b));
        }
    }
}

} // namespace

QStringList windowFitFaults(const QWidget &window)
{
    QStringList faults;
    const QScreen *screen = window.screen();
    // Without a screen this check is skipped; the frame geometry includes the window decoration.
    if (screen != nullptr && !screen->availableGeometry().contains(window.frameGeometry()))
        faults << u"Fenster %1 liegt nicht im Bildschirm %2"_qs.arg(describe(window.frameGeometry()),
                                                                   describe(screen->availableGeometry()));
    // The window's own layout is checked here because the loop below covers only its children.
    checkLayout(&window, faults);
    QList<const QWidget *> controls;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        // findChildren is recursive; hidden widgets and those belonging to another top-level
        // window, such as child dialogs, are skipped.
        if (!widget->isVisible() || widget->window() != &window)
            continue;
        // Placed before the sub-part skip so that the inner parts of controls are still checked
        // for sticking out of their parent.
        checkInsideParent(widget, window, faults);
        if (isPartOfControl(widget, window))
            continue;
        checkLayout(widget, faults);
        checkTexts(widget, faults);
        checkHeight(widget, faults);
        // Zero-sized controls cannot overlap and are left out of the pairwise comparison.
        if (isInputControl(widget) && !widget->size().isEmpty())
            controls << widget;
    }
    checkOverlaps(controls, window, faults);
    return faults;
}
