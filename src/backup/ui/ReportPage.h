// The report page of the main window: the summary of the last run, its failures and the copied files.
#pragma once

#include <QWidget>

#include <memory>

class QAction;
namespace backup::run { class BackupReport; }

namespace backup::ui {

namespace Ui {
class ReportPage;
}

class ReportPage final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPage(QWidget *parent = nullptr);
    ~ReportPage() override;

    void showReport(const run::BackupReport &report);
    void bindActions(QAction *saveBericht, QAction *copyBericht);

    // Height of the pane of copied files the user chose by moving the
    // splitter; 0 while he did not: the error box then gets the height of its
    // lines and the copied files the rest.
    int filesOkHeight() const;
    void setFilesOkHeight(int height);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int errorPaneHeight() const;
    void placeSplitter();

    std::unique_ptr<Ui::ReportPage> ui;
    int m_chosenFilesOkHeight = 0;
};

} // namespace backup::ui
