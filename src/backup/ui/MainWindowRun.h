// The main window's run and preview of the edited profile, and the progress window a run asks for.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QWidget;
namespace backup::profile { struct BackupProfile; class ProfileDocument; }
namespace backup::run { class BackupRun; class ProgressModel; }
namespace shared { class Clock; }

namespace backup::ui {

class TFrmProgress;

class MainWindowRun final : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        const shared::Clock &clock;
        run::BackupRun &run;
        QString settingsFileName;
    };

    // `window` owns the progress and preview windows; `document` is the profile they run.
    MainWindowRun(const Services &services, QWidget &window, profile::ProfileDocument &document);
    ~MainWindowRun() override;

    bool inProgress() const;
    // Runs the document's profile; the end sound is `soundFile` (empty: none).
    // Its statistics go into the document, then ran() is emitted, also when
    // the run ends with an exception.
    void run(const QString &soundFile);
    // Shows what a run would do now; true when the user asked to start it.
    // `prepare` readies the preview window (help) before it opens.
    bool preview(const std::function<void(QDialog &)> &prepare);

    TFrmProgress *progressWindow() const { return m_progress.get(); }
    // Brings a shown progress window in front of the main window.
    void raiseProgressWindow();

signals:
    void ran();

private:
    void onProgressStarted(run::ProgressModel *model, bool visible);
    void takeStatistics(const profile::BackupProfile &ran);

    Services m_services;
    QWidget &m_window;
    profile::ProfileDocument &m_document;
    std::unique_ptr<TFrmProgress> m_progress;
};

} // namespace backup::ui
