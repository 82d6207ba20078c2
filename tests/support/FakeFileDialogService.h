// Test double of FileDialogService: returns scripted paths and records every dialog that was opened.
#pragma once

#include "FileDialogService.h"

#include <QList>
#include <QQueue>

// Usage:
//   FakeFileDialogService dialogs;
//   dialogs.setNextResult(dir.filePath("Woche.kvx"));  // first dialog picks this
//   dialogs.setNextResult(QString());                   // second dialog is cancelled
//   ...
//   QCOMPARE(dialogs.calls().at(0).kind, FakeFileDialogService::Save);
//
// Dialogs take results from one queue in order, whatever their kind. A dialog
// beyond the script is a test failure (QTest::qFail) and is cancelled, unless
// setUnscriptedResult() allows it. A folder is answered as scripted, with or
// without a final "/" like the real dialog; getExistingFolder() adds it.
class FakeFileDialogService final : public platform::FileDialogService
{
public:
    enum Kind { Open, Save, Folder };
    struct Call
    {
        Kind kind = Open;
        QString title;
        QString folder;  // starting folder, or the suggested path of Save
        QString filter;  // empty for Folder
        QString defaultSuffix; // Save only
        Overwrite overwrite = Overwrite::Ask; // Save only: whether the real dialog would ask
    };

    QString getOpenFileName(const QString &title, const QString &folder, const QString &filter) override;
    // The scripted result holds the chosen paths separated by "\n".
    QStringList getOpenFileNames(const QString &title, const QString &folder, const QString &filter) override;
    // Like the real dialog, the default suffix is appended to a scripted name without one.
    QString getSaveFileName(const QString &title, const QString &suggestedPath, const QString &filter,
                            const QString &defaultSuffix = QString(), Overwrite overwrite = Overwrite::Ask) override;

    // Appends a result to the script; an empty text means "cancelled".
    void setNextResult(const QString &path);
    // Accept dialogs beyond the script and answer them with `path`.
    void setUnscriptedResult(const QString &path);

    const QList<Call> &calls() const { return m_calls; }
    int pendingResults() const { return static_cast<int>(m_results.size()); }

protected:
    QString chooseExistingFolder(const QString &title, const QString &folder) override;

private:
    QString answer(Call call);

    QQueue<QString> m_results;
    QList<Call> m_calls;
    bool m_allowUnscripted = false;
    QString m_unscriptedResult;
};
