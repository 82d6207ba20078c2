// The preview from the main window: "Vorschau" shows the files to copy, the reason filter narrows them, "Sicherung starten" runs the backup.
#include "ModalDialog.h"
#include "WindowFixture.h"

#include "ProgressModel.h"
#include "TFrmPreview.h"

#include "FileTimes.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

using namespace backup::run;
using namespace backup::ui;

namespace {

// Looks a child up by object name, searching all descendants, and stops the whole run with qFatal
// when none is found, so a renamed widget fails with its name instead of a null dereference.
template<class T>
T *in(QWidget &window, const char *name)
{
    T *widget = window.findChild<T *>(QLatin1String(name));
    if (widget == nullptr)
        qFatal("no child %s", name);
    return widget;
}

// The texts of one column of the table, top to bottom, as shown.
QStringList column(QTableView &table, int columnIndex)
{
    QStringList texts;
    // Reads through the view's own model, so sorting or filtering set on the view shows up in the
    // returned order; the tests read column 2, which holds the full file path.
    for (int row = 0; row < table.model()->rowCount(); ++row)
        texts.append(table.model()->index(row, columnIndex).data().toString());
    return texts;
}

// Two new files of different sizes and one with an older copy.
struct PreviewFixture : WindowFixture
{
    // Both folders end in "/" because the profile entries and copyOf join further path parts
    // straight onto them.
    QString source = tree.filePath(u"quelle"_qs) + u"/"_qs;
    QString destination = tree.filePath(u"ziel"_qs) + u"/"_qs;
    // writeFile returns the absolute path, which is what the preview's path column shows and what
    // the comparisons expect.
    QString klein = tree.writeFile(u"quelle/klein.txt"_qs, "k");
    QString gross = tree.writeFile(u"quelle/gross.txt"_qs, QByteArray(5000, 'g'));
    QString geaendert = tree.writeFile(u"quelle/geaendert.txt"_qs, "neue Fassung");

    PreviewFixture()
    {
        // The source copy gets the larger timestamp and the destination copy the smaller one, so
        // only this file has an older copy and falls under the reason "Quelle neuer"; the other
        // two have no copy at all.
        setModified(geaendert, 1700500000);
        // The destination mirrors the full source path: mid(1) drops the leading "/", so
        // "/…/quelle/geaendert.txt" becomes "ziel//…/quelle/geaendert.txt" relative to the tree.
        const QString copy = tree.writeFile(u"ziel/"_qs + geaendert.mid(1), "alt");
        setModified(copy, 1700000000);
        start({u"/P:"_qs + writeProfile(u"Vorschau.kvx"_qs, destination, {source})});
    }

    // Same mirroring as the constructor: destination plus the absolute source path without its
    // first "/".
    QString copyOf(const QString &sourceFile) const { return destination + sourceFile.mid(1); }
};

} // namespace

class TestPreviewFromWindow final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Sarvento"));
        // ProgressModel pointers travel as a signal argument (progressStarted), so the type is
        // registered before any window starts.
        qRegisterMetaType<ProgressModel *>();
    }

    void tableShowsSortsAndFiltersTheFiles()
    {
        PreviewFixture f;
        QStringList shown;
        QStringList bySize;
        QStringList updatedOnly;
        QString totals;
        bool startEnabled = false;
        // The handler is set up before the action because the preview runs modally and the trigger
        // does not return until it closes; the returned value is kept until the test ends.
        const auto preview1 = onModal<TFrmPreview>([&](TFrmPreview &window) {
            auto *table = in<QTableView>(window, "TblFiles");
            shown = column(*table, 2);
            // Column 1 sorted descending orders by size: gross has 5000 bytes, geaendert 12 ("neue
            // Fassung"), klein 1.
            table->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
            bySize = column(*table, 2);
            auto *reasons = in<QComboBox>(window, "CbxReason");
            // The filter is picked by its visible text; if findText found nothing, it would return
            // -1 and clear the selection.
            reasons->setCurrentIndex(reasons->findText(u"Quelle neuer"_qs));
            updatedOnly = column(*table, 2);
            // 5000 + 12 + 1 = 5013 bytes is expected to read "4 KB", so the size is rounded down
            // to whole kilobytes.
            totals = in<QLabel>(window, "LblFileAll")->text();
            startEnabled = in<QPushButton>(window, "BtnStart")->isEnabled();
            in<QPushButton>(window, "BtnClose")->click();
        });
        // Returns only after the handler has closed the modal window, so every captured value is
        // filled by the next line.
        f.action("ActPreview")->trigger();

        // In the order of the run: the walk's bytewise name order.
        QCOMPARE(shown, (QStringList{f.geaendert, f.gross, f.klein}));
        QCOMPARE(bySize, (QStringList{f.gross, f.geaendert, f.klein}));
        QCOMPARE(updatedOnly, QStringList{f.geaendert});
        QCOMPARE(totals, u"3 Dateien, 4 KB"_qs);
        QVERIFY(startEnabled);
        // Closed without starting: nothing was copied.
        QVERIFY(!QFile::exists(f.copyOf(f.klein)));
        // readFile takes a path relative to the tree, hence the tree path and its "/" are cut off
        // the front.
        QCOMPARE(f.tree.readFile(f.copyOf(f.geaendert).mid(f.tree.path().size() + 1)), QByteArray("alt"));
    }

    void startButtonRunsTheBackup()
    {
        PreviewFixture f;
        // Starting from the preview runs the backup before the trigger returns, so the results can
        // be checked at once.
        const auto preview2 = onModal<TFrmPreview>([](TFrmPreview &window) { in<QPushButton>(window, "BtnStart")->click(); });
        f.action("ActPreview")->trigger();

        QCOMPARE(f.run.returnCode(), 0);
        QVERIFY(QFile::exists(f.copyOf(f.klein)));
        QVERIFY(QFile::exists(f.copyOf(f.gross)));
        QCOMPARE(f.tree.readFile(f.copyOf(f.geaendert).mid(f.tree.path().size() + 1)), QByteArray("neue Fassung"));
    }

    // A missing source folder is among the errors; the new folders are listed.
    void errorsAndNewFoldersHaveTheirPages()
    {
        // A plain WindowFixture, since this case needs a subfolder and a source that is never
        // created.
        WindowFixture f;
        f.tree.writeFile(u"quelle/unter/a.txt"_qs, "a");
        const QString destination = f.tree.filePath(u"ziel"_qs) + u"/"_qs;
        const QString missing = f.tree.filePath(u"fehlt"_qs) + u"/"_qs;
        f.start({u"/P:"_qs + f.writeProfile(u"F.kvx"_qs, destination,
                                            {f.tree.filePath(u"quelle"_qs) + u"/"_qs, missing})});
        QStringList errors;
        QStringList folders;
        const auto preview3 = onModal<TFrmPreview>([&](TFrmPreview &window) {
            auto *list = in<QListWidget>(window, "LstErrors");
            for (int i = 0; i < list->count(); ++i)
                errors.append(list->item(i)->text());
            auto *created = in<QListWidget>(window, "LstFolders");
            for (int i = 0; i < created->count(); ++i)
                folders.append(created->item(i)->text());
            // reject() leaves the preview without starting, which is why the destination must not
            // exist afterwards.
            window.reject();
        });
        f.action("ActPreview")->trigger();

        QCOMPARE(errors, QStringList{u"Das Quellverzeichnis \"%1\" ist nicht vorhanden."_qs.arg(missing)});
        // The list starts with the destination itself and ends with the deepest mirrored
        // subfolder.
        QCOMPARE(folders.first(), destination);
        QCOMPARE(folders.last(), destination + f.tree.filePath(u"quelle/unter"_qs).mid(1));
        QVERIFY(!QFile::exists(destination));
    }
};

QTEST_MAIN(TestPreviewFromWindow)
#include "tst_PreviewFromWindow.moc"
