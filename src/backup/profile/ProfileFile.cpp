#include "ProfileFile.h"

#include "ProfileKeys.h"
#include "ProfileStatistics.h"
#include "TtbxIniFile.h"
#include "tbxGlobals.h"

#include <QFileInfo>

#include <variant>

namespace backup::profile {

namespace {

const QString Backup = QStringLiteral("Backup");
const QString Ignore = QStringLiteral("Ignore");
const QString IgnoreFolders = QStringLiteral("IgnoreFolders");

// A list ends at the first index whose read returns this marker, which is
// also what a missing key returns.
const QString EndOfList = QStringLiteral("~~~");

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

template <class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Spelt out for compilers without deduction for aggregates.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

bool isReportChoice(int value)
{
    return value >= int(ReportChoice::Never) && value <= int(ReportChoice::OnErrors);
}

// A report choice outside the three items would make the run act on a value
// the window cannot show; such a value reads as missing.
ReportChoice readChoice(const shared::TtbxIniFile &ini, const ProfileKeys::Key &k, ReportChoice startValue)
{
    constexpr int NoChoice = -1;
    const int value = ini.ReadInteger(key(k.section), key(k.name), NoChoice);
    if (isReportChoice(value))
        return ReportChoice(value);
    // Older files only knew "save the report or not".
    if (k.legacyFlag != nullptr && ini.ReadBool(key(k.section), key(k.legacyFlag), false))
        return ReportChoice::Always;
    return startValue;
}

void readKey(const shared::TtbxIniFile &ini, const ProfileKeys::Key &k, BackupProfile &p)
{
    using ProfileKeys::Missing;
    static const BackupProfile start;
    const QString section = key(k.section);
    const QString name = key(k.name);
    auto fallback = [&](auto member) { return k.missing == Missing::StartValue ? start.*member : p.*member; };
    std::visit(Overloaded{
                   [&](QString BackupProfile::*m) {
                       if (k.missing != Missing::EmptyKeepsValue) {
                           p.*m = ini.ReadString(section, name, fallback(m));
                           return;
                       }
                       QString value = ini.ReadString(section, name, QString());
                       if (!value.isEmpty())
                           p.*m = std::move(value);
                   },
                   [&](bool BackupProfile::*m) { p.*m = ini.ReadBool(section, name, fallback(m)); },
                   [&](QDate BackupProfile::*m) { p.*m = ini.ReadDate(section, name, fallback(m)); },
                   [&](ReportChoice BackupProfile::*m) { p.*m = readChoice(ini, k, start.*m); },
                   [&](ProfileKeys::RadioMember r) { (p.*r.set)(ini.ReadBool(section, name, fallback(r.member))); },
               },
               k.member);
}

// Only flags are added later; see ProfileKeys::Key::writtenWhenUsed.
bool leftUnwritten(const shared::TtbxIniFile &ini, const ProfileKeys::Key &k, const BackupProfile &p)
{
    const auto *flag = std::get_if<bool BackupProfile::*>(&k.member);
    return k.writtenWhenUsed && flag != nullptr && !(p.**flag) && !ini.ValueExists(key(k.section), key(k.name));
}

void writeKey(shared::TtbxIniFile &ini, const ProfileKeys::Key &k, const BackupProfile &p)
{
    const QString section = key(k.section);
    const QString name = key(k.name);
    if (leftUnwritten(ini, k, p))
        return;
    std::visit(Overloaded{
                   [&](QString BackupProfile::*m) { ini.WriteString(section, name, p.*m); },
                   [&](bool BackupProfile::*m) { ini.WriteBool(section, name, p.*m); },
                   [&](QDate BackupProfile::*m) { ini.WriteDate(section, name, p.*m); },
                   [&](ReportChoice BackupProfile::*m) { ini.WriteInteger(section, name, int(p.*m)); },
                   [&](ProfileKeys::RadioMember r) { ini.WriteBool(section, name, p.*r.member); },
               },
               k.member);
}

// Values of "0", "1", … up to the first missing index or "~~~".
QStringList readList(const shared::TtbxIniFile &ini, const QString &section)
{
    QStringList values;
    for (int index = 0;; ++index) {
        QString value = ini.ReadString(section, QString::number(index), EndOfList);
        if (value == EndOfList)
            return values;
        values.append(std::move(value));
    }
}

// Erasing first moves the section to the end of the file and drops indices
// beyond the new length; an empty list leaves no section at all.
void writeList(shared::TtbxIniFile &ini, const QString &section, const QStringList &values)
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

ProfileLoadResult failed(ProfileLoadError error)
{
    ProfileLoadResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

ProfileFile::ProfileFile(QString applicationName) : m_applicationName(std::move(applicationName))
{
}

ProfileLoadResult ProfileFile::LoadProfile(const QString &path, BackupProfile &profile) const
{
    if (!QFileInfo(path).isFile())
        return failed({ProfileLoadError::Kind::Missing, path, 0});
    // Loading a file that cannot be read to its end would show a profile of
    // defaults, or only its first entries, under this file's name: a run
    // would save only those, and the next save would replace the real
    // profile with them.
    const shared::TtbxIniFile ini(path);
    if (ini.readError() != 0)
        return failed({ProfileLoadError::Kind::Unreadable, path, ini.readError()});
    ProfileLoadResult result = windowTexts(path);

    for (const ProfileKeys::Key &k : ProfileKeys::all())
        readKey(ini, k, profile);
    for (const QString &line : readList(ini, Backup))
        profile.entries.append(BackupEntry::fromLine(line));
    profile.ignoredFileMasks.append(readList(ini, Ignore));
    profile.ignoredFolders.append(readList(ini, IgnoreFolders));

    const QString folder = ini.ReadString(key("Options"), key("LastVisibleFolder"), QString());
    if (!folder.isEmpty())
        result.explorerFolder = folder;

    result.loaded = true;
    result.profileName = path;
    return result;
}

ProfileLoadResult ProfileFile::SaveProfile(const QString &path, const BackupProfile &profile) const
{
    ProfileLoadResult result = windowTexts(path);

    // One batch: the file is replaced once, which keeps large profiles fast
    // and means a failed save leaves the previous file whole.
    shared::TtbxIniFile ini(path);
    ini.beginUpdate();
    for (const ProfileKeys::Key &k : ProfileKeys::all())
        writeKey(ini, k, profile);
    writeList(ini, Backup, entryLines(profile.entries));
    writeList(ini, Ignore, profile.ignoredFileMasks);
    writeList(ini, IgnoreFolders, profile.ignoredFolders);
    ini.endUpdate();

    result.loaded = true;
    result.profileName = path;
    return result;
}

void ProfileFile::WriteStatistics(const QString &profileName, BackupProfile &profile)
{
    if (profileName.isEmpty()) {
        profile.runCount = ProfileStatistics::nextRunCount(profile.runCount);
        return;
    }
    profile.runCount = ProfileStatistics::countRun(profileName, profile.lastRunText, profile.runCount);
}

ProfileLoadResult ProfileFile::windowTexts(const QString &path) const
{
    ProfileLoadResult texts;
    texts.caption = m_applicationName + QStringLiteral(" - ") + QFileInfo(path).fileName();
    texts.statusText = QStringLiteral("Profil: ") + path;
    return texts;
}

} // namespace backup::profile
