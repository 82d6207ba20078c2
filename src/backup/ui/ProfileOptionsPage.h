// The profile settings page of the main window: every option of a profile, its exclusion lists and statistics.
#pragma once

#include <QWidget>

#include "BackupProfile.h"
#include "PendingSplitterSize.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
namespace backup::profile { class ProfileDocument; }
namespace shared { class Clock; }

namespace backup::ui {

namespace Ui {
class ProfileOptionsPage;
}

// Shows the options of the document's profile in controls named like the
// profile's keys. Every change a person makes is written into the document
// as an edit (which marks it modified), then changed() is emitted; the window
// then calls updateDependentControls().
class ProfileOptionsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit ProfileOptionsPage(QWidget *parent = nullptr);
    ~ProfileOptionsPage() override;

    // The document the controls edit; before it is bound, changes only emit changed().
    void bind(profile::ProfileDocument &document);

    // Puts the options, exclusion lists and statistics of `profile` into the
    // controls without emitting changed().
    void showProfile(const profile::BackupProfile &profile);
    // The last run and the run count of `profile`, which are shown, not edited.
    void showStatistics(const profile::BackupProfile &profile);

    // The enabling rules of the document's profile between the options and
    // the two captions with the destination's date suffixes, formed with the
    // clock's "now".
    void updateDependentControls(const shared::Clock &clock);

    void bindActions(QAction *selectDestinationFolder, QAction *openProtFolder, QAction *addFilesToIgnore,
                     QAction *addFoldersToIgnore);

    // Shows `folder` in the destination, as a person's edit.
    void setDestination(const QString &folder);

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
    // Each control and the member of the profile it shows and edits.
    template<class Widget, class Value>
    using Binding = std::pair<Widget *, Value profile::BackupProfile::*>;

    void connectChanges();
    // A person's change of a control: into the document, then changed().
    void edit(const std::function<void(profile::BackupProfile &)> &change);

    profile::ProfileDocument *m_document = nullptr;
    std::vector<Binding<QCheckBox, bool>> m_checkBoxes;
    std::vector<Binding<QLineEdit, QString>> m_lineEdits;
    std::vector<Binding<QDateEdit, QDate>> m_dateEdits;
    std::vector<Binding<QComboBox, profile::ReportChoice>> m_reportChoices;
    std::vector<Binding<QPlainTextEdit, QStringList>> m_memos;

    std::unique_ptr<Ui::ProfileOptionsPage> ui;
    std::unique_ptr<PendingSplitterSize> m_paneSize;
};

} // namespace backup::ui
