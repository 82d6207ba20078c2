// A second Sarvento window for the clipboard tests: pastes from or copies to the desktop's clipboard in its own process.
//   paste            pastes, prints the entries as clipboard text, ends
//   copy <profile>   opens the profile, copies all entries, prints "kopiert", stays until stdin closes
//   text <file>      puts the file's text on the clipboard as an editor would, prints "kopiert", stays
#include "WindowFixture.h"

#include "DirListPage.h"
#include "EntryClipboardText.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

using namespace backup::profile;
using namespace platform;

namespace {

void say(const QByteArray &text)
{
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write(text);
    out.flush();
}

// Serves the clipboard until the test closes our stdin.
int stayUntilStdinCloses(QApplication &app)
{
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&app] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sarvento"));
    const QStringList arguments = app.arguments().mid(1);
    const QString mode = arguments.value(0);
    if (mode == QStringLiteral("text")) {
        QFile file(arguments.value(1));
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        QGuiApplication::clipboard()->setText(QString::fromUtf8(file.readAll()));
        say("kopiert\n");
        return stayUntilStdinCloses(app);
    }

    WindowFixture f(true);
    f.messages.setUnscriptedAnswer(MessageButton::Ok);
    if (mode == QStringLiteral("paste")) {
        f.start();
        f.action("ActPasteFoldersFromClipboard")->trigger();
        say(EntryClipboardText::format(f.window.entryPage()->entries()).toUtf8());
        f.messages.setUnscriptedAnswer(MessageButton::No);
        return 0;
    }
    if (mode == QStringLiteral("copy")) {
        f.start({QStringLiteral("/P:") + arguments.value(1)});
        f.action("ActCopyFileList")->trigger();
        say("kopiert\n");
        const int code = stayUntilStdinCloses(app);
        f.messages.setUnscriptedAnswer(MessageButton::No);
        return code;
    }
    return 2;
}
