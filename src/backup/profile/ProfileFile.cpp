#include "ProfileFile.h"

#include "MessageService.h"
#include "ProfileStatistics.h"
#include "SystemError.h"
#include "TtbxIniFile.h"
#include "tbxGlobals.h"

#include <QFileInfo>

namespace {

const QString Options = QStringLiteral("Options");
const QString Info = QStringLiteral("Info");
const QString Backup = QStringLiteral("Backup");
const QString Ignore = QStringLiteral("Ignore");
const QString IgnoreFolders = QStringLiteral("IgnoreFolders");

// A list ends at the first index whose read returns this marker, which is
// also what a missing key returns.
const QString EndOfList = QStringLiteral("~~~");

// Index of the report choices that means "no value": read the legacy flag.
constexpr int NoSaveChoice = -1;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

bool isReportChoice(int value)
{
    return value >= rcNever && value <= rcOnErrors;
}

// A report choice outside the three items would make the run act on a value
// the window cannot show; such a value reads as the key's default.
int readChoice(const TtbxIniFile &ini, const char *name, int defaultValue)
{
    const int value = ini.ReadInteger(Options, key(name), defaultValue);
    return isReportChoice(value) ? value : defaultValue;
}

int readSaveChoice(const TtbxIniFile &ini)
{
    const int value = ini.ReadInteger(Options, key("CbxSaveProt"), NoSaveChoice);
    if (isReportChoice(value))
        return value;
    // Older files only knew "save the report or not".
    return ini.ReadBool(Options, key("ChkSaveBericht"), false) ? rcAlways : rcNever;
}

void readFlag(const TtbxIniFile &ini, const char *name, bool &field)
{
    field = ini.ReadBool(Options, key(name), field);
}

void readOptions(const TtbxIniFile &ini, BackupProfile &p)
{
    p.BackupDir = ini.ReadString(Options, key("BackupDir"), QString());
    readFlag(ini, "ChkDate", p.ChkDate);
    readFlag(ini, "ChkDateTime", p.ChkDateTime);
    readFlag(ini, "ChkDeleteDestination", p.ChkDeleteDestination);
    readFlag(ini, "ChkCopyFullPathName", p.ChkCopyFullPathName);
    readFlag(ini, "ChkIncludeSysFiles", p.ChkIncludeSysFiles);
    readFlag(ini, "ChkIncludeHiddenFiles", p.ChkIncludeHiddenFiles);
    p.CbxShowProt = readChoice(ini, "CbxShowProt", rcAlways);
    p.CbxSaveProt = readSaveChoice(ini);
    p.CbxOpenProt = readChoice(ini, "CbxOpenProt", rcNever);
    readFlag(ini, "ChkProtForCopiedFiles", p.ChkProtForCopiedFiles);
    // The two buttons form one radio group: reading the destination button
    // first lets a file with both on end with the user path on.
    p.setRadProtDstPath(ini.ReadBool(Options, key("RadProtDstPath"), p.RadProtDstPath));
    p.setRadProtUserPath(ini.ReadBool(Options, key("RadProtUserPath"), p.RadProtUserPath));
    p.CbxProtPath = ini.ReadString(Options, key("CbxProtPath"), p.CbxProtPath);
    readFlag(ini, "ChkArchiveOnly", p.ChkArchiveOnly);
    readFlag(ini, "ChkResetArchive", p.ChkResetArchive);
    // A forgotten date filter silently skips files, so these are off unless
    // the file switches them on.
    p.ChkFromDate = ini.ReadBool(Options, key("ChkFromDate"), false);
    p.ChkToDate = ini.ReadBool(Options, key("ChkToDate"), false);
    p.EdtFromDate = ini.ReadDate(Options, key("EdtFromDate"), p.EdtFromDate);
    p.EdtToDate = ini.ReadDate(Options, key("EdtToDate"), p.EdtToDate);
    readFlag(ini, "ChkLastXDays", p.ChkLastXDays);
    p.EdtLastXDays = ini.ReadString(Options, key("EdtLastXDays"), p.EdtLastXDays);
    readFlag(ini, "ChkShutdown", p.ChkShutdown);
    readFlag(ini, "ChkCreateEmptyDirs", p.ChkCreateEmptyDirs);
}

void readStatistics(const TtbxIniFile &ini, BackupProfile &p)
{
    p.LblLastDate = ini.ReadString(Info, key("LblLastDate"), p.LblLastDate);
    p.LblCount = ini.ReadString(Info, key("LblCount"), p.LblCount);
}

// Values of "0", "1", … up to the first missing index or "~~~".
QStringList readList(const TtbxIniFile &ini, const QString &section)
{
    QStringList values;
    for (int index = 0;; ++index) {
        QString value = ini.ReadString(section, QString::number(index), EndOfList);
        if (value == EndOfList)
            return values;
        values.append(std::move(value));
    }
}

void writeOptions(TtbxIniFile &ini, const BackupProfile &p)
{
    // The order of these writes is the key order of a new file.
    ini.WriteString(Options, key("BackupDir"), p.BackupDir);
    ini.WriteBool(Options, key("ChkDate"), p.ChkDate);
    ini.WriteBool(Options, key("ChkDateTime"), p.ChkDateTime);
    ini.WriteBool(Options, key("ChkDeleteDestination"), p.ChkDeleteDestination);
    ini.WriteBool(Options, key("ChkCopyFullPathName"), p.ChkCopyFullPathName);
    ini.WriteBool(Options, key("ChkIncludeSysFiles"), p.ChkIncludeSysFiles);
    ini.WriteBool(Options, key("ChkIncludeHiddenFiles"), p.ChkIncludeHiddenFiles);
    ini.WriteInteger(Options, key("CbxShowProt"), p.CbxShowProt);
    ini.WriteInteger(Options, key("CbxSaveProt"), p.CbxSaveProt);
    ini.WriteInteger(Options, key("CbxOpenProt"), p.CbxOpenProt);
    ini.WriteBool(Options, key("ChkProtForCopiedFiles"), p.ChkProtForCopiedFiles);
    ini.WriteBool(Options, key("RadProtDstPath"), p.RadProtDstPath);
    ini.WriteBool(Options, key("RadProtUserPath"), p.RadProtUserPath);
    ini.WriteString(Options, key("CbxProtPath"), p.CbxProtPath);
    ini.WriteBool(Options, key("ChkArchiveOnly"), p.ChkArchiveOnly);
    ini.WriteBool(Options, key("ChkResetArchive"), p.ChkResetArchive);
    ini.WriteBool(Options, key("ChkFromDate"), p.ChkFromDate);
    ini.WriteBool(Options, key("ChkToDate"), p.ChkToDate);
    ini.WriteDate(Options, key("EdtFromDate"), p.EdtFromDate);
    ini.WriteDate(Options, key("EdtToDate"), p.EdtToDate);
    ini.WriteBool(Options, key("ChkLastXDays"), p.ChkLastXDays);
    ini.WriteString(Options, key("EdtLastXDays"), p.EdtLastXDays);
    ini.WriteString(Options, key("LastVisibleFolder"), p.LastVisibleFolder);
    ini.WriteBool(Options, key("ChkShutdown"), p.ChkShutdown);
    ini.WriteBool(Options, key("ChkCreateEmptyDirs"), p.ChkCreateEmptyDirs);
}

void writeStatistics(TtbxIniFile &ini, const BackupProfile &p)
{
    ini.WriteString(Info, key("LblLastDate"), p.LblLastDate);
    ini.WriteString(Info, key("LblCount"), p.LblCount);
}

// Erasing first moves the section to the end of the file and drops indices
// beyond the new length; an empty list leaves no section at all.
void writeList(TtbxIniFile &ini, const QString &section, const QStringList &values)
{
    ini.EraseSection(section);
    for (qsizetype index = 0; index < values.size(); ++index)
        ini.WriteString(section, QString::number(index), values.at(index));
}

QStringList entryLines(const QList<BackupEntry> &entries)
{
    QStringList lines;
    lines.reserve(entries.size());
    for (const BackupEntry &entry : entries)
        lines.append(entry.toLine());
    return lines;
}

} // namespace

ProfileFile::ProfileFile(MessageService &messages, QString applicationName)
    : m_messages(messages), m_applicationName(std::move(applicationName))
{
}

ProfileLoadResult ProfileFile::LoadProfile(const QString &path, BackupProfile &profile) const
{
    if (!QFileInfo(path).isFile()) {
        showMissingFile(path);
        return {};
    }
    // Loading a file that cannot be read to its end would show a profile of
    // defaults, or only its first entries, under this file's name: a run
    // would save only those, and the next save would replace the real
    // profile with them.
    const TtbxIniFile ini(path);
    if (ini.readError() != 0) {
        showUnreadableFile(path, ini.readError());
        return {};
    }
    ProfileLoadResult result = windowTexts(path);

    readOptions(ini, profile);
    readStatistics(ini, profile);
    for (const QString &line : readList(ini, Backup))
        profile.entries.append(BackupEntry::fromLine(line));
    profile.EdtIgnore.append(readList(ini, Ignore));
    profile.EdtIgnoreFolders.append(readList(ini, IgnoreFolders));

    const QString folder = ini.ReadString(Options, key("LastVisibleFolder"), QString());
    if (!folder.isEmpty()) {
        profile.LastVisibleFolder = folder;
        result.explorerFolder = folder;
    }

    result.loaded = true;
    result.profileName = path;
    return result;
}

ProfileLoadResult ProfileFile::SaveProfile(const QString &path, const BackupProfile &profile) const
{
    ProfileLoadResult result = windowTexts(path);

    // One batch: the file is replaced once, which keeps large profiles fast
    // and means a failed save leaves the previous file whole.
    TtbxIniFile ini(path);
    ini.beginUpdate();
    writeOptions(ini, profile);
    writeStatistics(ini, profile);
    writeList(ini, Backup, entryLines(profile.entries));
    writeList(ini, Ignore, profile.EdtIgnore);
    writeList(ini, IgnoreFolders, profile.EdtIgnoreFolders);
    ini.endUpdate();

    result.loaded = true;
    result.profileName = path;
    return result;
}

void ProfileFile::WriteStatistics(const QString &profileName, BackupProfile &profile)
{
    if (profileName.isEmpty()) {
        profile.LblCount = ProfileStatistics::nextRunCount(profile.LblCount);
        return;
    }
    profile.LblCount = ProfileStatistics::countRun(profileName, profile.LblLastDate, profile.LblCount);
}

ProfileLoadResult ProfileFile::windowTexts(const QString &path) const
{
    ProfileLoadResult texts;
    texts.caption = m_applicationName + QStringLiteral(" - ") + QFileInfo(path).fileName();
    texts.statusText = QStringLiteral("Profil: ") + path;
    return texts;
}

void ProfileFile::showUnreadableFile(const QString &path, int error) const
{
    MessageRequest request;
    request.heading = QStringLiteral("Profildatei nicht lesbar");
    request.text = QStringLiteral("Die Profildatei \"%1\" konnte nicht gelesen werden: %2").arg(path, SystemErrorText(error));
    request.kind = MessageKind::Error;
    request.buttons = MessageButton::Ok;
    m_messages.show(request);
}

void ProfileFile::showMissingFile(const QString &path) const
{
    MessageRequest request;
    request.heading = QStringLiteral("Profildatei nicht vorhanden");
    request.text = QStringLiteral("Die Profildatei \"%1\" konnte nicht gefunden werden.").arg(path);
    request.kind = MessageKind::Error;
    request.buttons = MessageButton::Ok;
    m_messages.show(request);
}
