// A command bar in the style of a ribbon: one tab, groups with a caption, large and small buttons.
// Where the window is too narrow for every caption, the last groups show only their icons.
#pragma once

#include <QList>
#include <QTabWidget>

class QAction;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace backup::ui {

class RibbonGroup final : public QWidget
{
    Q_OBJECT
public:
    RibbonGroup(const QString &caption, QWidget *parent);

    // A button with a 32-pixel icon and its caption below.
    QToolButton *addLarge(QAction *action);
    // A button with a 16-pixel icon and its caption beside; three per column.
    QToolButton *addSmall(QAction *action);

    const QList<QToolButton *> &buttons() const { return m_buttons; }

    // Compact: only the icons, without button and group captions (the tool
    // tips name them); tablet mode shows only icons anyway.
    void setCompact(bool compact);
    void setTabletMode(bool on);
    bool isCompact() const { return m_compact; }

private:
    QToolButton *newButton(QAction *action);
    void applyButtonStyles();

    QHBoxLayout *m_row;
    QVBoxLayout *m_column = nullptr;
    int m_columnCount = 0;
    QList<QToolButton *> m_buttons;
    QWidget *m_caption;
    bool m_compact = false;
    bool m_tabletMode = false;
};

class RibbonBar final : public QTabWidget
{
    Q_OBJECT
public:
    explicit RibbonBar(QWidget *parent = nullptr);

    RibbonGroup *addGroup(const QString &caption);

    // Tablet mode shows only the icons.
    void setTabletMode(bool on);
    // Touch mode gives the buttons larger spacing.
    void setTouchMode(bool on);
    // Collapsed: only the tab is shown (double-click on the tab toggles).
    bool showTabGroups() const;
    void setShowTabGroups(bool show);

    // Measures the groups with and without captions; call after adding buttons.
    void measure();
    // Wide enough for every caption; as narrow as the groups get with icons
    // only, so no caption is ever cut.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitGroups();
    // Sets the groups from `compactFrom` on to icons only and returns the width the ribbon then wants.
    int widthWith(int compactFrom);

    int m_widest = 0;
    int m_narrowest = 0;
    QWidget *m_page;
    QHBoxLayout *m_groups;
    QList<RibbonGroup *> m_groupList;
};

} // namespace backup::ui
