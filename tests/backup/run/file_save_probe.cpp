// Saves one of the files the programs write (profile, settings, the scheduler's store, a report) and says how it went.
// The fault tests run it under strace to kill it or make a system call fail in the middle of the save.
#include "AppError.h"
#include "DateTime.h"
#include "ProfileFile.h"
#include "ProgramSettingsFile.h"
#include "RegistryStoreError.h"
#include "RegistryStoreIniFile.h"
#include "ReportFile.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <unistd.h>

using namespace backup::profile;
using namespace backup::run;
using namespace platform;
using namespace shared;

namespace {

// Two clearly different contents per kind: "alt" (few lines) and "neu" (many).
int linesFor(const QString &variant)
{
    return variant == QLatin1String("neu") ? 400 : 3;
}

void saveProfile(const QString &path, const QString &variant)
{
    BackupProfile profile = BackupProfile::startValues(QDate(2024, 5, 17));
    profile.destination = u'/' + variant + u'/';
    for (int i = 0; i < linesFor(variant); ++i)
        profile.entries.append(BackupEntry{QStringLiteral("/home/anna/%1/%2/").arg(variant).arg(i), u"*.*"_qs, {}, u"Ja"_qs, {}});
    ProfileFile(u"Sarvento"_qs).SaveProfile(path, profile);
}

void saveSettings(const QString &path, const QString &variant)
{
    ProgramSettingsFile::Settings settings;
    for (int i = 0; i < ProgramSettingsFile::RecentProfileCapacity; ++i)
        settings.recentProfiles.append(QStringLiteral("/home/anna/%1/Profil%2.kvx").arg(variant).arg(i));
    settings.workDir = u'/' + variant;
    settings.profileName = settings.recentProfiles.first();
    settings.lastUpdateCheck = DateTime::encode(2024, 5, 17, 8, 5);
    ProgramSettingsFile(path).writeSettings(settings);
}

// The scheduler keeps its tasks in this store; a task list save is one batch like this.
void saveStore(const QString &path, const QString &variant)
{
    RegistryStoreIniFile store(path, u"Software\\Tembrix\\TembrixScheduler"_qs);
    store.beginUpdate();
    store.WriteInteger(u"TaskList"_qs, u"Count"_qs, linesFor(variant));
    for (int i = 0; i < linesFor(variant); ++i) {
        const QString section = QStringLiteral("Task%1").arg(i);
        store.WriteString(section, u"Name"_qs, QStringLiteral("%1 %2").arg(variant).arg(i));
        store.WriteString(section, u"Cmd"_qs, u"/usr/bin/true"_qs);
    }
    store.endUpdate();
}

void saveReport(const QString &path, const QString &variant)
{
    QString text;
    for (int i = 0; i < linesFor(variant); ++i)
        text += QStringLiteral("Gesichert: /home/anna/%1/%2\r\n").arg(variant).arg(i);
    ReportFile::write(path, text);
}

} // namespace

// Usage: file_save_probe profile|settings|store|report <path> alt|neu
// Writes "saving\n" to stdout with one write() right before the save (the
// tests find the save's system calls after it), then "written" and exit code
// 0, or "error=<message>" and exit code 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString &kind = args.at(1);
    const QString &path = args.at(2);
    const QString &variant = args.at(3);
    (void)::write(STDOUT_FILENO, "saving\n", 7);
    try {
        if (kind == QLatin1String("profile"))
            saveProfile(path, variant);
        else if (kind == QLatin1String("settings"))
            saveSettings(path, variant);
        else if (kind == QLatin1String("store"))
            saveStore(path, variant);
        else if (kind == QLatin1String("report"))
            saveReport(path, variant);
        else
            return 2;
    } catch (const AppError &error) {
        std::printf("error=%s\n", error.message().toUtf8().constData());
        return 1;
    }
    std::printf("written\n");
    return 0;
}
