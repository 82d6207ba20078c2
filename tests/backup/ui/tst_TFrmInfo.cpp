// The settings and info dialog: its values reach the settings file and the run; OK, cancel, links, sound, long paths.
#include "WindowFixture.h"

#include "RibbonBar.h"
#include "TFrmInfo.h"
#include "TUrlLbl.h"
#include "TtbxIniFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using namespace backup::profile;
using namespace backup::ui;
using namespace platform;
using namespace shared;
using namespace shared::widgets;

namespace {

// Opens the dialog through `action`, lets `act` work on it while it is shown, then closes it with OK or cancel.
void withDialog(WindowFixture &f, const char *action, bool ok, const std::function<void(TFrmInfo &)> &act)
{
    // A failing QVERIFY inside the lambda returns only from the lambda. acted then stays false,
    // and the check after trigger reports the failure.
    bool acted = false;
    // Queued before trigger because trigger does not return while the dialog is shown, so the
    // timer fires inside the dialog's open state.
    QTimer::singleShot(0, &f.window, [&] {
        TFrmInfo &dialog = *f.window.infoDialog();
        QVERIFY(dialog.isVisible());
        act(dialog);
        acted = true;
        if (ok)
            dialog.findChild<QPushButton *>(u"BtnOK"_qs)->click();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    f.action(action)->trigger();
    QVERIFY(acted);
    // The dialog object outlives closing: the window keeps it and only hides it.
    QVERIFY(!f.window.infoDialog()->isVisible());
}

} // namespace

class TestTFrmInfo final : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Sarvento"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    }

    void soundReachesTheSettingsFileAndTheRun()
    {
        WindowFixture f;
        f.tree.writeFile(u"q/a.txt"_qs, "a");
        // A name with spaces checks that the path reaches both the settings file and the player
        // unchanged.
        const QString sound = f.tree.writeFile(u"Klang mit Leerzeichen.wav"_qs, "RIFF....WAVE");
        const QString profile = f.writeProfile(u"P.kvx"_qs, f.tree.filePath(u"z"_qs) + u"/"_qs,
                                               {f.tree.filePath(u"q"_qs) + u"/"_qs});
        f.start({u"/P:"_qs + profile});
        // The fake file dialog returns this path on its next call, so the sound button picks it
        // without user input.
        f.dialogs.setNextResult(sound);
        withDialog(f, "ActExtrasOptions", true, [](TFrmInfo &dialog) {
            dialog.findChild<QToolButton *>(u"BtnSelectSoundFile"_qs)->click();
        });
        // The first recorded dialog call is the one the sound button opened.
        QCOMPARE(f.dialogs.calls().at(0).title, u"Sounddatei auswählen"_qs);
        QCOMPARE(TtbxIniFile(f.settingsFile).ReadString(u"Options"_qs, u"EdtSoundFinish"_qs, QString()), sound);

        // The run plays the finish sound, which the fixture's sound object records by path.
        f.action("ActEditExecute")->trigger();
        QCOMPARE(f.sound.played, QStringList{sound});
    }

    void cancelPutsBackTheStoredValues()
    {
        WindowFixture f;
        f.tree.writeFile(u"config/Sarvento.ini"_qs, "[Options]\nChkAutoCheckUpdates=1\nEdtSoundFinish=/a.wav\n");
        f.start();
        // The stored values are already in the dialog before it opens, so cancel has something to
        // restore.
        QCOMPARE(f.window.infoDialog()->options().soundFinish, u"/a.wav"_qs);
        withDialog(f, "ActExtrasOptions", false, [](TFrmInfo &dialog) {
            dialog.findChild<QLineEdit *>(u"EdtSoundFinish"_qs)->setText(u"/b.wav"_qs);
            dialog.findChild<QCheckBox *>(u"ChkAutoCheckUpdates"_qs)->setChecked(false);
            dialog.findChild<QRadioButton *>(u"RadTouchMode1"_qs)->setChecked(true);
        });
        const ProgramSettingsFile::Options options = f.window.infoDialog()->options();
        QCOMPARE(options.soundFinish, u"/a.wav"_qs);
        QVERIFY(options.autoCheckUpdates);
        // Never stored: the changed value stays in the dialog.
        QCOMPARE(options.touchMode, 1);
        QVERIFY(!TtbxIniFile(f.settingsFile).ValueExists(u"Options"_qs, u"RadTouchMode"_qs));
    }

    void ribbonModeAppliesOnOkAndPageIsRemembered()
    {
        WindowFixture f;
        f.start();
        withDialog(f, "ActExtrasOptions", true, [](TFrmInfo &dialog) {
            // Index 2 selects the third tab; reopening through the info command must show the same
            // tab.
            dialog.findChild<QTabWidget *>(u"PageControl"_qs)->setCurrentIndex(2);
            dialog.findChild<QRadioButton *>(u"RadRibbonMode1"_qs)->setChecked(true);
        });
        const QToolButton *start = f.window.ribbon()->findChild<QToolButton *>(u"BtnEditExecute"_qs);
        QVERIFY(start != nullptr);
        // Ribbon mode 1 shows the start button as an icon only. OK writes the mode to the settings
        // as 1.
        QCOMPARE(start->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(TtbxIniFile(f.settingsFile).ReadInteger(u"Options"_qs, u"RadRibbonMode"_qs, 0), 1);
        withDialog(f, "ActInfoUeber", true, [](TFrmInfo &dialog) {
            QCOMPARE(dialog.findChild<QTabWidget *>(u"PageControl"_qs)->currentIndex(), 2);
        });
    }

    void linksSoundTestAndLongPaths()
    {
        // Builds the dialog directly with fakes, a null sound device and a link opener that
        // records targets instead of opening them.
        RecordingMessageService messages;
        FakeFileDialogService dialogs;
        QStringList opened;
        TempTree tree;
        TFrmInfo dialog({messages, dialogs, nullptr, [&opened](const QString &t) { opened << t; },
                         tree.filePath(u"daten/Sarvento.ini"_qs), u"/opt/sarvento/"_qs});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.mailAddress(), u"mailto:info@tembrix.de?subject=Sarvento%201.0"_qs);
        QTest::mouseClick(dialog.findChild<TUrlLbl *>(u"LblEMail"_qs), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<TUrlLbl *>(u"LblPathInst"_qs), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<TUrlLbl *>(u"LblPathData"_qs), Qt::LeftButton);
        // The clicks must open the mail link, the install folder and the data folder, in that
        // order.
        QCOMPARE(opened, (QStringList{dialog.mailAddress(), u"/opt/sarvento/"_qs, tree.filePath(u"daten"_qs) + u"/"_qs}));

        // Without a sound device object nothing can be played.
        messages.setNextAnswer(MessageButton::Ok);
        dialog.ActPlaySoundFileExecute();
        QCOMPARE(messages.last().heading, u"Abspielfehler"_qs);
        QCOMPARE(messages.last().text, u"Beim Abspielen der Sounddatei ist ein Fehler aufgetreten"_qs);

        // Linux always has long paths.
        messages.setNextAnswer(MessageButton::Yes);
        dialog.ActEnableLongPathsExecute();
        QCOMPARE(messages.last().heading, u"Unterstützung bereits aktiviert"_qs);
        QCOMPARE(messages.last().kind, MessageKind::Information);
        // The information box offers Yes as its only button.
        QCOMPARE(messages.last().buttons, MessageButtons(MessageButton::Yes));
    }
};

QTEST_MAIN(TestTFrmInfo)
#include "tst_TFrmInfo.moc"
