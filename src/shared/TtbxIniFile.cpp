#include "TtbxIniFile.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "IniDocument.h"
#include "LocaleFormat.h"
#include "NativePath.h"
#include "SystemError.h"
#include "tbxGlobals.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace shared {

namespace {

// Section and key names travel losslessly: a name that is not valid UTF-8
// comes back from ReadSections()/ReadSection() as a text that finds it again.
QByteArray nameBytes(const QString &name)
{
    return NativePath::encode(name);
}

QString nameText(const QByteArray &bytes)
{
    return NativePath::decode(bytes);
}

// Line breaks and NUL would split or cut the key line: they are stored as blanks.
QByteArray valueBytes(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    for (char &c : bytes)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return bytes;
}

// The stored bytes as text: cut at 2047 bytes (and at a NUL), invalid UTF-8 as U+FFFD.
QString decodeValue(QByteArray bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    bytes.truncate(TtbxIniFile::MaxValueBytes);
    return QString::fromUtf8(bytes);
}

// Every byte of the file; a missing file reads as empty. A file that cannot
// be opened or read to its end sets `error` (the errno value): what was read
// before a failing block is not the file.
QByteArray readFileBytes(const QString &fileName, int &error)
{
    error = 0;
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            error = errno;
        return QByteArray();
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return error == 0 ? bytes : QByteArray();
}

} // namespace

TtbxIniFile::TtbxIniFile(const QString &fileName)
    : m_fileName(fileName)
{
}

TtbxIniFile::~TtbxIniFile() = default;

void TtbxIniFile::load() const
{
    if (m_loaded)
        return;
    m_document = std::make_unique<IniDocument>(IniDocument::parse(readFileBytes(m_fileName, m_readError)));
    m_loaded = true;
}

QString TtbxIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    load();
    QByteArray value;
    if (!m_document->value(nameBytes(section), nameBytes(key), value))
        return decodeValue(defaultValue.toUtf8());
    return decodeValue(value);
}

void TtbxIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    if (m_updateDepth == 0)
        m_loaded = false; // a single write starts from the file as it is now
    load();
    m_document->setValue(nameBytes(section), nameBytes(key), valueBytes(value));
    m_dirty = true;
    if (m_updateDepth == 0)
        commit();
}

int TtbxIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = int(text.mid(2).toUInt(&ok, 16));
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void TtbxIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TtbxIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TtbxIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

DateTime TtbxIniFile::ReadDateTime(const QString &section, const QString &key, DateTime defaultValue) const
{
    DateTime value = defaultValue;
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty() || !LocaleFormat::user().parseDateTime(text, value))
        return defaultValue;
    return value;
}

void TtbxIniFile::WriteDateTime(const QString &section, const QString &key, DateTime value)
{
    WriteString(section, key, LocaleFormat::user().formatDateTime(value));
}

QDate TtbxIniFile::ReadDate(const QString &section, const QString &key, QDate defaultValue) const
{
    QDate value = defaultValue;
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty() || !LocaleFormat::user().parseDate(text, value))
        return defaultValue;
    return value;
}

void TtbxIniFile::WriteDate(const QString &section, const QString &key, QDate value)
{
    WriteString(section, key, LocaleFormat::user().formatShortDate(value));
}

bool TtbxIniFile::SectionExists(const QString &section) const
{
    load();
    return m_document->hasSection(nameBytes(section));
}

bool TtbxIniFile::ValueExists(const QString &section, const QString &key) const
{
    load();
    QByteArray ignored;
    return m_document->value(nameBytes(section), nameBytes(key), ignored);
}

QStringList TtbxIniFile::ReadSection(const QString &section) const
{
    load();
    QStringList result;
    for (const QByteArray &key : m_document->keys(nameBytes(section)))
        result << nameText(key);
    return result;
}

QStringList TtbxIniFile::ReadSections() const
{
    load();
    QStringList result;
    for (const QByteArray &name : m_document->sections())
        result << nameText(name);
    return result;
}

void TtbxIniFile::EraseSection(const QString &section)
{
    if (m_updateDepth == 0)
        m_loaded = false;
    load();
    if (!m_document->hasSection(nameBytes(section)))
        return; // nothing to erase: a missing file is not created for it
    m_document->eraseSection(nameBytes(section));
    m_dirty = true;
    if (m_updateDepth == 0)
        commit();
}

void TtbxIniFile::DeleteKey(const QString &section, const QString &key)
{
    if (m_updateDepth == 0)
        m_loaded = false;
    load();
    m_document->deleteKey(nameBytes(section), nameBytes(key));
    m_dirty = true;
    if (m_updateDepth == 0)
        commit();
}

void TtbxIniFile::beginUpdate()
{
    if (m_updateDepth++ == 0) {
        m_loaded = false;
        load();
        m_dirty = false;
    }
}

void TtbxIniFile::endUpdate()
{
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0 && m_dirty)
        commit();
}

int TtbxIniFile::readError() const
{
    load();
    return m_readError;
}

void TtbxIniFile::commit()
{
    m_dirty = false;
    // Saving what was read before a read error would cut the file there.
    if (m_readError != 0) {
        m_loaded = false;
        throw IniFileError(QStringLiteral("In %1 kann nicht geschrieben werden, weil die Datei nicht gelesen "
                                          "werden kann: %2")
                               .arg(m_fileName, SystemErrorText(m_readError)));
    }
    // The rename of the atomic write would replace a write-protected file
    // without a word; it is refused like any other write the system refuses.
    CheckIniFileWritable(m_fileName);
    QString reason;
    if (!AtomicFile::write(m_fileName, m_document->serialize(), &reason)) {
        m_loaded = false; // the file keeps its old content; so does what we read next
        throw IniFileError(QStringLiteral("In %1 kann nicht geschrieben werden: %2").arg(m_fileName, reason));
    }
}

QString TtbxIniFile::ReadRawString(const QString &fileName, const QString &section, const QString &key,
                                   const QString &defaultValue)
{
    int error = 0;
    const IniDocument document = IniDocument::parse(readFileBytes(fileName, error));
    QByteArray value;
    if (error != 0 || !document.value(nameBytes(section), nameBytes(key), value))
        return defaultValue;
    return QString::fromLocal8Bit(value);
}

} // namespace shared
