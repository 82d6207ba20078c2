// The profile settings page of the main window: every option of a profile, its exclusion lists and statistics.
#pragma once

#include <QWidget>

#include "PendingSplitterSize.h"

#include <memory>

struct BackupProfile;
class Clock;
class QAction;

namespace Ui {
class ProfileOptionsPage;
}

// Shows the options of a BackupProfile in controls named like the profile's
// keys and reads them back. Every change a person makes emits changed(); the
// window marks the profile modified and calls updateDependentControls().
class ProfileOptionsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileOptionsPage(QWidget *parent = nullptr);
    ~ProfileOptionsPage() override;

    // Puts the options, exclusion lists and statistics of `profile` into the
    // controls without emitting changed().
    void showProfile(const BackupProfile &profile);
    // Options and exclusion lists from the controls; the entries, the
    // statistics and lastVisibleFolder of `profile` stay as they are (the
    // statistics labels only show the profile's values).
    void readProfile(BackupProfile &profile) const;
    void showStatistics(const QString &lastDate, const QString &count);

    // The enabling rules between the options and the two captions with the
    // destination's date suffixes, formed with the clock's "now".
    void updateDependentControls(const Clock &clock);

    void bindActions(QAction *selectDestinationFolder, QAction *openProtFolder, QAction *addFilesToIgnore,
                     QAction *addFoldersToIgnore);

    QString destination() const;
    void setDestination(const QString &folder);
    QString protPath() const;

    // Adds each name as a line of the file exclusion list unless a line of
    // the same text (compared without regard to case) is there.
    void addIgnoredFileNames(const QStringList &names);
    // Adds the folder as a new line of the folder exclusion list, even twice.
    void addIgnoredFolder(const QString &folder);

    int leftWidth() const;
    void setLeftWidth(int width);

    // The lines of a memo as the profile stores them (no empty last line).
    static QStringList memoLines(const QString &text);

signals:
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectChanges();

    std::unique_ptr<Ui::ProfileOptionsPage> ui;
    std::unique_ptr<PendingSplitterSize> m_paneSize;
};
