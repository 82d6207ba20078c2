/*
 * Builds a one-tab ribbon. RibbonBar lays out RibbonGroups side by side with separators between
 * them, and each group holds large buttons in its row and small buttons stacked three to a column,
 * each button following its action's visibility. To fit its width, the bar makes groups compact
 * (icons only, no caption) from the last group forward, measuring each trial after invalidating
 * the whole layout. measure keeps the widths with no group compact and with every group compact as
 * the size hints, and fitGroups runs again on each resize.
 */
#include "RibbonBar.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace backup::ui {

namespace {

constexpr int LargeIcon = 32;
constexpr int SmallIcon = 16;
constexpr int SmallPerColumn = 3;
// A dynamic property marks large buttons, so style and icon size can be redone later without
// keeping separate lists.
const char LargeProperty[] = "ribbonLarge";

// Drops every cached size below `item`, so a size hint asked for right after
// buttons changed their style is measured anew, not taken from before.
void invalidateAll(QLayoutItem *item)
{
    // The recursion covers nested layouts and the layouts of child widgets.
    item->invalidate();
    if (QLayout *layout = item->layout()) {
        for (int index = 0; index < layout->count(); ++index)
            invalidateAll(layout->itemAt(index));
    } else if (QWidget *widget = item->widget()) {
        widget->updateGeometry(); // drops the size its layout item keeps
        if (widget->layout() != nullptr)
            invalidateAll(widget->layout());
    }
}

} // namespace

RibbonGroup::RibbonGroup(const QString &caption, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 2);
    outer->setSpacing(2);
    m_row = new QHBoxLayout;
    m_row->setSpacing(2);
    outer->addLayout(m_row, 1);
    auto *label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false); // drawn greyed, like a group caption
    outer->addWidget(label);
    m_caption = label;
    setToolTip(caption);
}

void RibbonGroup::setCompact(bool compact)
{
    // An unchanged state returns early, so the repeated trials of widthWith do not restyle every
    // button.
    if (compact == m_compact)
        return;
    m_compact = compact;
    m_caption->setVisible(!compact);
    applyButtonStyles();
}

void RibbonGroup::setTabletMode(bool on)
{
    // Tablet mode has no early return and always restyles.
    m_tabletMode = on;
    applyButtonStyles();
}

void RibbonGroup::applyButtonStyles()
{
    for (QToolButton *button : std::as_const(m_buttons)) {
        // Tablet or compact mode overrides the large or small property.
        if (m_tabletMode || m_compact)
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        else if (button->property(LargeProperty).toBool())
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        else
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

QToolButton *RibbonGroup::newButton(QAction *action)
{
    auto *button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    // The first three characters of the action's name are dropped, so "ActSave" gives "BtnSave".
    button->setObjectName(QStringLiteral("Btn") + action->objectName().mid(3));
    // Unlike tool bars and menus, a tool button does not follow its action's visibility.
    button->setVisible(action->isVisible());
    // The button is the context object, so the connection ends when the button is destroyed.
    connect(action, &QAction::visibleChanged, button, [button, action] { button->setVisible(action->isVisible()); });
    m_buttons.append(button);
    return button;
}

QToolButton *RibbonGroup::addLarge(QAction *action)
{
    QToolButton *button = newButton(action);
    button->setProperty(LargeProperty, true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize({LargeIcon, LargeIcon});
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_row->addWidget(button);
    // A large button ends the current column of small buttons, so the next small button starts a
    // new column.
    m_column = nullptr;
    return button;
}

QToolButton *RibbonGroup::addSmall(QAction *action)
{
    // For example, four small buttons in a row go three into one column and the fourth into a new
    // column.
    if (m_column == nullptr || m_columnCount == SmallPerColumn) {
        m_column = new QVBoxLayout;
        m_column->setSpacing(0);
        m_row->addLayout(m_column);
        m_columnCount = 0;
    }
    QToolButton *button = newButton(action);
    button->setProperty(LargeProperty, false);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize({SmallIcon, SmallIcon});
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_column->addWidget(button);
    ++m_columnCount;
    return button;
}

RibbonBar::RibbonBar(QWidget *parent) : QTabWidget(parent), m_page(new QWidget(this))
{
    setObjectName(QStringLiteral("Ribbon"));
    m_groups = new QHBoxLayout(m_page);
    m_groups->setContentsMargins(2, 2, 2, 2);
    m_groups->setSpacing(0);
    // The trailing stretch stays last, because addGroup inserts before it at count() - 1, which
    // keeps the groups packed to the left.
    m_groups->addStretch(1);
    addTab(m_page, QStringLiteral("Start"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Double-clicking the tab shows or hides the groups.
    connect(tabBar(), &QTabBar::tabBarDoubleClicked, this, [this] { setShowTabGroups(!showTabGroups()); });
}

RibbonGroup *RibbonBar::addGroup(const QString &caption)
{
    // A separator goes in only between groups, never before the first.
    if (!m_groupList.isEmpty()) {
        auto *line = new QFrame(m_page);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        m_groups->insertWidget(m_groups->count() - 1, line);
    }
    auto *group = new RibbonGroup(caption, m_page);
    m_groups->insertWidget(m_groups->count() - 1, group);
    m_groupList.append(group);
    return group;
}

void RibbonBar::setTabletMode(bool on)
{
    for (RibbonGroup *group : std::as_const(m_groupList))
        group->setTabletMode(on);
    measure();
}

void RibbonBar::setTouchMode(bool on)
{
    const int extra = on ? 8 : 0;
    for (RibbonGroup *group : std::as_const(m_groupList)) {
        for (QToolButton *button : group->buttons()) {
            const int icon = button->property(LargeProperty).toBool() ? LargeIcon : SmallIcon;
            button->setIconSize({icon + extra, icon + extra});
        }
    }
    measure();
}

bool RibbonBar::showTabGroups() const
{
    return !m_page->isHidden();
}

void RibbonBar::setShowTabGroups(bool show)
{
    m_page->setHidden(!show);
    // When the groups are hidden, the height is capped at the tab bar's, so the ribbon collapses
    // to its tab; when they are shown, there is no cap.
    setMaximumHeight(show ? QWIDGETSIZE_MAX : tabBar()->sizeHint().height());
}

// Leaves the groups from `compactFrom` on showing only icons and returns the width the ribbon then wants.
int RibbonBar::widthWith(int compactFrom)
{
    for (qsizetype index = 0; index < m_groupList.size(); ++index)
        m_groupList.at(index)->setCompact(index >= compactFrom);
    // Invalidating from the layout above the page makes the next size hint measure the new button
    // styles instead of cached sizes.
    invalidateAll(m_page->parentWidget()->layout());
    // QTabWidget's own hint is used here, since this class's override returns only the stored
    // width.
    return QTabWidget::sizeHint().width();
}

void RibbonBar::measure()
{
    // The first call compacts no group and the second compacts every group. updateGeometry runs
    // only when either width changed, so the parent layout is told only then.
    const int widest = widthWith(int(m_groupList.size()));
    const int narrowest = widthWith(0);
    if (widest != m_widest || narrowest != m_narrowest) {
        m_widest = widest;
        m_narrowest = narrowest;
        updateGeometry();
    }
    fitGroups();
}

void RibbonBar::fitGroups()
{
    // Captions go from the last group first; the first groups keep theirs longest.
    int compactFrom = int(m_groupList.size());
    // For example, with three groups it tries compactFrom 3, which compacts none, then 2 and 1,
    // stopping at the first width that fits.
    while (compactFrom > 0 && widthWith(compactFrom) > width())
        --compactFrom;
    // When the loop counts down to 0 it stops without trying 0, so the all-compact state is
    // applied here.
    if (compactFrom == 0)
        widthWith(0);
}

QSize RibbonBar::sizeHint() const
{
    // The width comes from the last measure and the height from the tab widget.
    return {m_widest, QTabWidget::sizeHint().height()};
}

QSize RibbonBar::minimumSizeHint() const
{
    return {m_narrowest, QTabWidget::minimumSizeHint().height()};
}

void RibbonBar::resizeEvent(QResizeEvent *event)
{
    QTabWidget::resizeEvent(event);
    // The groups are fitted to the new width.
    fitGroups();
}

void RibbonBar::changeEvent(QEvent *event)
{
    QTabWidget::changeEvent(event);
    // A change of font or style alters button sizes, so both widths are measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measure();
}

} // namespace backup::ui
