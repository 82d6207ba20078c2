// How the main window shares its room: ribbon captions, explorer and entry list, the "Pfad" column, the report's two lists.
#include "WindowFixture.h"

#include "DirListPage.h"
#include "EntryListView.h"
#include "RibbonBar.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>

using namespace backup::ui;
using namespace platform;

class TestMainWindowPanes final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Sarvento")); }

    // A caption is shown whole or not at all (the icon and its tool tip remain);
    // the first group keeps its captions while there is room for them.
    void ribbonCaptionsStayWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("profileCaptions");
        QTest::newRow("671") << 671 << false;
        QTest::newRow("760") << 760 << true;
        QTest::newRow("860") << 860 << true;
        QTest::newRow("960") << 960 << true;
        QTest::newRow("1100") << 1100 << true;
    }

    void ribbonCaptionsStayWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, profileCaptions);
        WindowFixture f;
        f.start();
        f.window.resize(width, 600);
        QCoreApplication::processEvents();
        if (profileCaptions)
            QCOMPARE(f.child<QToolButton>("BtnFileLoad")->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        for (const QToolButton *button : f.window.findChild<RibbonBar *>()->findChildren<QToolButton *>()) {
            if (!button->isVisible() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            QVERIFY2(button->width() >= button->sizeHint().width(),
                     qPrintable(u"%1: %2 px statt %3"_qs.arg(button->text()).arg(button->width()).arg(button->sizeHint().width())));
        }
    }

    void wideRibbonShowsEveryCaption()
    {
        WindowFixture f;
        f.start();
        f.window.resize(1400, 600);
        QCoreApplication::processEvents();
        for (const QToolButton *button : f.window.findChild<RibbonBar *>()->findChildren<QToolButton *>()) {
            if (button->isVisible())
                QVERIFY2(button->toolButtonStyle() != Qt::ToolButtonIconOnly, qPrintable(button->text()));
        }
    }

    // Made narrow, the window takes width from the explorer too, not only from the entry list.
    void explorerAndEntryListShareTheWidth()
    {
        WindowFixture f;
        f.start();
        f.window.resize(1400, 640);
        QCoreApplication::processEvents();
        f.window.resize(f.window.minimumSize());
        QCoreApplication::processEvents();
        const QList<int> sizes = f.window.findChild<QSplitter *>(u"SplDirList"_qs)->sizes();
        QVERIFY2(sizes.at(1) >= (sizes.at(0) + sizes.at(1)) / 3,
                 qPrintable(u"Explorer %1, Einträge %2"_qs.arg(sizes.at(0)).arg(sizes.at(1))));
    }

    // "Pfad" takes the width the other columns leave and gives it back; the width set for it is kept.
    void pathColumnTakesTheSpareWidth()
    {
        WindowFixture f;
        f.start();
        EntryListView *list = f.window.entryPage()->listView();
        const int ownWidth = f.window.entryPage()->columnWidth(0);
        f.window.resize(2400, 640);
        QCoreApplication::processEvents();
        int others = 0;
        for (int column = 1; column < list->header()->count(); ++column)
            others += list->columnWidth(column);
        QVERIFY2(list->viewport()->width() - others > ownWidth,
                 qPrintable(u"%1 - %2, Pfad %3"_qs.arg(list->viewport()->width()).arg(others).arg(ownWidth)));
        QCOMPARE(list->columnWidth(0), list->viewport()->width() - others);
        QCOMPARE(f.window.entryPage()->columnWidth(0), ownWidth);

        f.window.resize(f.window.minimumSize());
        QCoreApplication::processEvents();
        QCOMPARE(list->columnWidth(0), qMax(ownWidth, list->viewport()->width() - others));
    }

    // The copied files get the room; the error box the height of its lines, at most a third.
    void reportListsShareTheHeight_data()
    {
        QTest::addColumn<int>("missingFolders");
        QTest::newRow("ohne Fehler") << 0;
        QTest::newRow("drei Fehler") << 3;
        QTest::newRow("viele Fehler") << 40;
    }

    void reportListsShareTheHeight()
    {
        QFETCH(int, missingFolders);
        WindowFixture f;
        runWithErrors(f, missingFolders);
        auto *errors = f.child<QPlainTextEdit>("EdtFilesError");
        auto *copied = f.child<QPlainTextEdit>("EdtFilesOK");
        const int lines = errors->document()->blockCount();
        QVERIFY(lines >= missingFolders);
        QVERIFY2(copied->height() > errors->height(), qPrintable(u"%1 / %2"_qs.arg(copied->height()).arg(errors->height())));
        const int lineSpacing = errors->fontMetrics().lineSpacing();
        const int shownLines = errors->viewport()->height() / lineSpacing;
        if (lines < 10) {
            QVERIFY2(shownLines >= lines && shownLines <= qMax(2, lines) + 1, qPrintable(QString::number(shownLines)));
            QVERIFY(!errors->verticalScrollBar()->isVisible());
        }
        else
            QVERIFY2(errors->height() <= copied->height(), qPrintable(u"%1 / %2"_qs.arg(errors->height()).arg(copied->height())));
    }

    // A height the user gives the copied files by moving the splitter comes back with the next start.
    void movedReportSplitterIsRemembered()
    {
        int chosen = 0;
        QString settings;
        {
            WindowFixture f;
            runWithErrors(f, 1);
            auto *splitter = f.child<QSplitter>("SplReport");
            QSplitterHandle *handle = splitter->handle(1);
            const QPoint middle = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, middle);
            QTest::mouseMove(handle, middle + QPoint(0, 60));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(0, 60));
            chosen = splitter->sizes().at(1);
            QVERIFY(chosen > 0);
            QVERIFY(f.window.close());
            settings = QString::fromUtf8(f.tree.readFile(u"config/Sarvento.ini"_qs));
        }
        QVERIFY2(settings.contains(u"PnlFilesOK=%1"_qs.arg(chosen)), qPrintable(settings));
        WindowFixture f;
        f.tree.writeFile(u"config/Sarvento.ini"_qs, settings.toUtf8());
        runWithErrors(f, 1);
        QCOMPARE(f.child<QSplitter>("SplReport")->sizes().at(1), chosen);
    }

private:
    // A run of a profile with one real folder and `missingFolders` missing ones, its report shown.
    static void runWithErrors(WindowFixture &f, int missingFolders)
    {
        for (int i = 0; i < 30; ++i)
            f.tree.writeFile(u"quelle/Datei %1.txt"_qs.arg(i), "x");
        QStringList folders{f.tree.filePath(u"quelle"_qs) + u"/"_qs};
        for (int i = 0; i < missingFolders; ++i)
            folders << f.tree.filePath(u"fehlt%1"_qs.arg(i)) + u"/"_qs;
        const QString profile = f.writeProfile(u"P.kvx"_qs, f.tree.filePath(u"ziel"_qs) + u"/"_qs, folders,
                                               "CbxShowProt=1\nChkProtForCopiedFiles=1\n");
        f.start({u"/P:"_qs + profile});
        f.window.resize(960, 640);
        f.messages.setUnscriptedAnswer(MessageButton::Ok);
        f.action("ActEditExecute")->trigger();
        f.window.setPage(TFrmMain::PageProtokoll);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestMainWindowPanes)
#include "tst_MainWindowPanes.moc"
