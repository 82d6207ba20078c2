// The real Sarvento program on a tmpfs of its own: source files, older copies, a profile, and unattended runs.
#pragma once

#include "SyscallFaults.h"
#include "TmpfsMount.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>

// The time of a file to the nanosecond; "absent" has tv_sec == -1.
inline struct timespec modificationTime(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {-1, 0};
    return status.st_mtim;
}

inline bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

inline QString describeTime(const struct timespec &time)
{
    return time.tv_sec < 0 ? QStringLiteral("fehlt")
                           : QDateTime::fromSecsSinceEpoch(time.tv_sec).toString(Qt::ISODate) + u'.'
            + QString::number(time.tv_nsec);
}

// Everything lives on one tmpfs: quelle/ (the source), ziel/ (the
// destination), the profile p.kvx, the settings folder, the runtime
// folder holding the destination lock and the home with the run records.
class SarventoUnderTest final
{
public:
    explicit SarventoUnderTest(const QString &diskSize = QStringLiteral("64m")) : m_disk(diskSize)
    {
        if (!m_disk.isMounted())
            return;
        for (const char *folder : {"quelle", "ziel", "config/Sarvento", "heim"})
            QDir().mkpath(path(QString::fromLatin1(folder)));
        QDir().mkpath(path(u"laufzeit"_qs));
        QFile::setPermissions(path(u"laufzeit"_qs), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Added to the program's environment (the fault library, for instance).
    QProcessEnvironment extraEnvironment;

    bool isReady() const { return m_disk.isMounted(); }
    QString path(const QString &relative) const { return m_disk.filePath(relative); }
    QString profilePath() const { return path(u"p.kvx"_qs); }
    QString destination() const { return path(u"ziel"_qs); }
    // Where the run puts the copy of quelle/<name>: the destination holds the source's full path.
    QString copyPath(const QString &name) const { return destination() + path(u"quelle/"_qs + name); }
    QString copyFolder() const { return destination() + path(u"quelle"_qs); }

    static void writeFile(const QString &file, const QByteArray &bytes, const QDateTime &modified)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        out.write(bytes);
        out.close();
        const struct timespec time = {time_t(modified.toSecsSinceEpoch()), 250000000L};
        const struct timespec times[2] = {time, time};
        ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
    }
    static QByteArray readFile(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The profile: quelle/ with its subfolders into ziel/, report saved into
    // the destination folder. Returns the bytes written.
    QByteArray writeProfile(const QByteArray &extraOptions = {})
    {
        const QByteArray text = "[Options]\nBackupDir=" + destination().toUtf8() + "/\nCbxSaveProt=1\n" + extraOptions
            + "[Info]\nLblLastDate=keine\nLblCount=7\n[Backup]\n0=" + path(u"quelle/"_qs).toUtf8() + "|*.*||Ja|\n";
        QFile out(profilePath());
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(text);
        return text;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(u"XDG_CONFIG_HOME"_qs, path(u"config"_qs));
        env.insert(u"XDG_RUNTIME_DIR"_qs, path(u"laufzeit"_qs));
        env.insert(u"HOME"_qs, path(u"heim"_qs));
        env.insert(u"XDG_STATE_HOME"_qs, path(u"heim/.local/state"_qs)); // the records of the runs
        env.insert(u"LANG"_qs, u"de_DE.UTF-8"_qs);
        // No bus at all: the run must neither need nor reach the machine's logind.
        env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_qs, u"unix:path="_qs + path(u"kein-bus"_qs));
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path="_qs + path(u"kein-bus"_qs));
        env.insert(extraEnvironment);
        return env;
    }
    QStringList arguments() const { return {u"/P:"_qs + profilePath(), u"/S"_qs, u"/X"_qs}; }

    SyscallFaults faults() const { return SyscallFaults(QStringLiteral(SARVENTO_BINARY), arguments(), environment()); }

    TracedOutcome run() const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setWorkingDirectory(path(QString()));
        process.start(QStringLiteral(SARVENTO_BINARY), arguments());
        TracedOutcome outcome;
        outcome.started = process.waitForStarted(10000);
        if (!outcome.started || !process.waitForFinished(120000))
            return outcome;
        outcome.killed = process.exitStatus() == QProcess::CrashExit;
        outcome.exitCode = process.exitCode();
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        return outcome;
    }

    // Files and folders on the disk whose names mark them as unfinished
    // writes: ".<name>.tmp-XXXXXX" (atomic saves), ".<name>.sarvento-tmp-…" (copies).
    QStringList temporaries() const
    {
        QStringList found;
        QDirIterator it(m_disk.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString name = it.fileName();
            if (name.contains(u".tmp-"_qs) || name.contains(u".sarvento-tmp-"_qs))
                found << file.mid(m_disk.path().size() + 1);
        }
        return found;
    }

    // Temporary files of atomic saves count as stale only after some
    // seconds; a re-run "much later" is simulated by dating them back.
    void ageTemporaries() const
    {
        const struct timespec hourAgo = {::time(nullptr) - 3600, 0};
        const struct timespec times[2] = {hourAgo, hourAgo};
        for (const QString &relative : temporaries())
            ::utimensat(AT_FDCWD, QFile::encodeName(path(relative)).constData(), times, AT_SYMLINK_NOFOLLOW);
    }

    // Reports in the destination folder ("Sicherung *.TXT").
    QStringList reports() const
    {
        QStringList files;
        for (const QString &name : QDir(destination()).entryList({u"Sicherung *.TXT"_qs}, QDir::Files))
            files << destination() + u'/' + name;
        return files;
    }

    // The list of copied files at the end of the only report ("Gesichert:" on); empty without exactly one report.
    QString copiedListOfTheReport() const
    {
        const QStringList files = reports();
        if (files.size() != 1)
            return {};
        const QByteArray bytes = readFile(files.first());
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                                (bytes.size() - 2) / 2);
        return text.mid(text.lastIndexOf(u"Gesichert:"_qs));
    }

private:
    TmpfsMount m_disk;
};
