#include "BackupEntry.h"

#include <QStringList>

namespace backup::profile {

bool BackupEntry::includesSubfolders() const
{
    return Untervz.compare(QLatin1String("Ja"), Qt::CaseInsensitive) == 0;
}

bool BackupEntry::containsFieldSeparator() const
{
    for (const QString *value : {&Pfad, &Auswahl, &Ausnahme, &Untervz, &Bemerkung}) {
        if (value->contains(FieldSeparator))
            return true;
    }
    return false;
}

QString BackupEntry::toLine() const
{
    return QStringList{Pfad, Auswahl, Ausnahme, Untervz, Bemerkung}.join(FieldSeparator);
}

BackupEntry BackupEntry::fromLine(const QString &line)
{
    // Fields beyond the fifth are ignored; a line with fewer fields leaves
    // the remaining values empty, as the file format has no escaping.
    const QStringList fields = line.split(FieldSeparator);
    const auto field = [&fields](qsizetype index) {
        return index < fields.size() ? fields.at(index) : QString();
    };
    return BackupEntry{field(0), field(1), field(2), field(3), field(4)};
}

} // namespace backup::profile
