// Writes a profile, its statistics or the settings file and prints what happened; the tests run it as another user.
#include "AppError.h"
#include "ProfileFile.h"
#include "ProgramSettingsFile.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace backup::profile;
using namespace shared;

namespace {

void write(const QString &mode, const QString &path)
{
    BackupProfile profile = BackupProfile::startValues(QDate(2024, 5, 17));
    profile.destination = QStringLiteral("/neu/");
    profile.runCount = QStringLiteral("99");
    if (mode == QLatin1String("save")) {
        ProfileFile(QStringLiteral("Sarvento")).SaveProfile(path, profile);
    } else if (mode == QLatin1String("statistics")) {
        ProfileFile::WriteStatistics(path, profile);
    } else if (mode.startsWith(QLatin1String("count"))) {
        // "countN": N runs counted one after the other.
        for (int run = mode.mid(5).toInt(); run > 0; --run)
            ProfileFile::WriteStatistics(path, profile);
    } else {
        ProgramSettingsFile(path).writeSettings({});
    }
}

} // namespace

// Usage: profile_write_probe save|statistics|countN|settings <path>
// Output: "written", or "error=" and the message of the error raised.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    QTextStream out(stdout);
    try {
        write(args.at(1), args.at(2));
        out << "written";
    } catch (const AppError &error) {
        out << "error=" << error.message();
    }
    return 0;
}
