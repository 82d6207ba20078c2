/*
 * Keeps the registry tree in memory, moves it to and from a JSON file, and uses a lock file beside
 * it so that processes can share the file. reload reads through parseJson, which checks the format
 * marker and version and then builds keys recursively with parseKey and parseValue. save writes
 * toJson's text atomically; JsonWriter produces that text without a QJsonDocument. Both record a
 * FileStamp of the file version they saw, so reloadIfChanged can skip a parse while that version
 * is unchanged. The stamp is cleared before any step that could leave the tree and the file apart.
 */
#include "RegistryStore.h"

#include "AtomicFile.h"
#include "RegistryStoreError.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>

namespace platform {

namespace {

constexpr int LockTimeoutMs = 10000;
const QString FormatName = QStringLiteral("Tembrix registry store");
constexpr int FormatVersion = 1;

// These are the spellings stored in a value's "type" member; parseValue accepts exactly these
// three.
QString typeName(RegistryStoreValue::Type type)
{
    switch (type) {
    case RegistryStoreValue::Type::String: return QStringLiteral("string");
    case RegistryStoreValue::Type::DWord: return QStringLiteral("dword");
    case RegistryStoreValue::Type::Binary: return QStringLiteral("binary");
    }
    return {};
}

// The JSON text is written the way QJsonDocument::Indented lays it out
// (members in name order, four blanks per level), so files written before
// stay byte for byte the same when nothing changed.
class JsonWriter
{
public:
    explicit JsonWriter(QByteArray &out) : m_out(out) {}

    void indent(int level) { m_out.append(4 * level, ' '); }
    void string(const QString &text)
    {
        m_out.append('"');
        const QByteArray utf8 = text.toUtf8();
        for (const char c : utf8) {
            switch (c) {
            case '"': m_out.append("\\\""); break;
            case '\\': m_out.append("\\\\"); break;
            case '\b': m_out.append("\\b"); break;
            case '\f': m_out.append("\\f"); break;
            case '\n': m_out.append("\\n"); break;
            case '\r': m_out.append("\\r"); break;
            case '\t': m_out.append("\\t"); break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    m_out.append("\\u00");
                    m_out.append("0123456789abcdef"[(c >> 4) & 0xF]);
                    m_out.append("0123456789abcdef"[c & 0xF]);
                } else {
                    m_out.append(c);
                }
            }
        }
        m_out.append('"');
    }
    void member(int level, const char *name)
    {
        indent(level);
        m_out.append('"').append(name).append("\": ");
    }

    // Members appear in sorted order: data, name, type. A dword is a bare JSON number, and binary
    // data is a string of lowercase hex digits.
    void value(int level, const QString &name, const RegistryStoreValue &value)
    {
        indent(level);
        m_out.append("{\n");
        member(level + 1, "data");
        switch (value.type()) {
        case RegistryStoreValue::Type::String: string(value.text()); break;
        case RegistryStoreValue::Type::DWord: m_out.append(QByteArray::number(value.number())); break;
        case RegistryStoreValue::Type::Binary: m_out.append('"').append(value.bytes().toHex()).append('"'); break;
        }
        m_out.append(",\n");
        member(level + 1, "name");
        string(name);
        m_out.append(",\n");
        member(level + 1, "type");
        string(typeName(value.type()));
        m_out.append('\n');
        indent(level);
        m_out.append('}');
    }

    // The key's members, from the line after its "{" to the line before its "}".
    void keyMembers(int level, const RegistryStoreKey &key)
    {
        // Members are again in sorted order: keys, name, values. Each sub-key is a brace-wrapped
        // object one level deeper, filled by this same method, with a comma after all but the
        // last.
        member(level, "keys");
        m_out.append("[\n");
        const auto &children = key.children();
        for (size_t i = 0; i < children.size(); ++i) {
            indent(level + 1);
            m_out.append("{\n");
            keyMembers(level + 2, *children[i]);
            indent(level + 1);
            m_out.append(i + 1 < children.size() ? "},\n" : "}\n");
        }
        indent(level);
        m_out.append("],\n");
        member(level, "name");
        string(key.name());
        m_out.append(",\n");
        member(level, "values");
        m_out.append("[\n");
        const auto &values = key.values();
        for (size_t i = 0; i < values.size(); ++i) {
            value(level + 1, values[i].first, values[i].second);
            m_out.append(i + 1 < values.size() ? ",\n" : "\n");
        }
        indent(level);
        m_out.append("]\n");
    }

private:
    QByteArray &m_out;
};

// On failure, errorText is set and values added before the bad one stay in the key; parseJson then
// discards the whole tree.
bool parseValue(const QJsonObject &object, RegistryStoreKey &key, QString *errorText)
{
    const QString name = object.value(QStringLiteral("name")).toString();
    const QString type = object.value(QStringLiteral("type")).toString();
    const QJsonValue data = object.value(QStringLiteral("data"));
    if (!object.value(QStringLiteral("name")).isString()) {
        *errorText = QStringLiteral("Wert ohne Namen in Schlüssel \"%1\"").arg(key.name());
        return false;
    }
    // Names match without regard to case: a second spelling of a name would
    // merge into the first one, so the file is not what it says.
    if (key.value(name)) {
        *errorText = QStringLiteral("Wert \"%1\" kommt in Schlüssel \"%2\" doppelt vor").arg(name, key.name());
        return false;
    }
    if (type == QLatin1String("string") && data.isString()) {
        key.setValue(name, RegistryStoreValue::fromString(data.toString()));
        return true;
    }
    if (type == QLatin1String("dword") && data.isDouble()) {
        const double number = data.toDouble();
        // Only whole numbers from 0 to 4294967295 are taken. 3.5 fails the round trip through
        // qint64 and -1 fails the range; either one falls through to the error at the end.
        if (number >= 0 && number <= 4294967295.0 && number == static_cast<double>(static_cast<qint64>(number))) {
            key.setValue(name, RegistryStoreValue::fromDWord(static_cast<quint32>(number)));
            return true;
        }
    }
    if (type == QLatin1String("binary") && data.isString()) {
        const QByteArray hex = data.toString().toLatin1();
        const QByteArray bytes = QByteArray::fromHex(hex);
        // The hex must round-trip, so odd length or any non-hex character fails. Upper-case digits
        // pass, because the comparison is with the lower-cased text.
        if (hex.size() % 2 == 0 && bytes.toHex() == hex.toLower()) {
            key.setValue(name, RegistryStoreValue::fromBinary(bytes));
            return true;
        }
    }
    *errorText = QStringLiteral("Ungültiger Wert \"%1\" in Schlüssel \"%2\"").arg(name, key.name());
    return false;
}

// Values are read before sub-keys, and the first bad entry stops the walk with errorText set.
bool parseKey(const QJsonObject &object, RegistryStoreKey &key, QString *errorText)
{
    const QJsonValue values = object.value(QStringLiteral("values"));
    const QJsonValue keys = object.value(QStringLiteral("keys"));
    if (!values.isArray() || !keys.isArray()) {
        *errorText = QStringLiteral("Schlüssel \"%1\" ist unvollständig").arg(key.name());
        return false;
    }
    for (const QJsonValue &value : values.toArray()) {
        if (!value.isObject() || !parseValue(value.toObject(), key, errorText))
            return false;
    }
    for (const QJsonValue &child : keys.toArray()) {
        const QJsonValue childName = child.toObject().value(QStringLiteral("name"));
        // A non-object child converts to an empty object with no name, so this one test reports it
        // with the same text.
        if (!child.isObject() || !childName.isString() || childName.toString().isEmpty()) {
            *errorText = QStringLiteral("Unterschlüssel ohne Namen in \"%1\"").arg(key.name());
            return false;
        }
        // child() ignores case, so "Software" and "software" under one parent count as duplicates.
        if (key.child(childName.toString())) {
            *errorText = QStringLiteral("Unterschlüssel \"%1\" kommt in \"%2\" doppelt vor")
                             .arg(childName.toString(), key.name());
            return false;
        }
        if (!parseKey(child.toObject(), key.ensureChild(childName.toString()), errorText))
            return false;
    }
    return true;
}

} // namespace

RegistryStore::RegistryStore(const QString &filePath)
    : m_filePath(filePath)
    , m_root(std::make_unique<RegistryStoreKey>(QString::fromLatin1(RootName)))
{
    reload();
}

RegistryStore::RegistryStore(const QString &filePath, Deferred)
    : m_filePath(filePath)
    , m_root(std::make_unique<RegistryStoreKey>(QString::fromLatin1(RootName)))
{
}

RegistryStore::~RegistryStore() = default;

QString RegistryStore::defaultFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/Tembrix/registry.json");
}

// A missing file gives a stamp with exists false, so two looks at an absent file compare equal.
// Any other stat failure gives no stamp, which makes reloadIfChanged read. Times are in
// nanoseconds.
std::optional<RegistryStore::FileStamp> RegistryStore::currentStamp() const
{
    struct stat info {};
    if (::stat(QFile::encodeName(m_filePath).constData(), &info) != 0)
        return errno == ENOENT ? std::optional<FileStamp>(FileStamp{}) : std::nullopt;
    return FileStamp{true,
                     quint64(info.st_dev),
                     quint64(info.st_ino),
                     qint64(info.st_size),
                     qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                     qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

bool RegistryStore::reloadIfChanged()
{
    const std::optional<FileStamp> now = currentStamp();
    // Without a recorded stamp, or when stat fails now, the file is read instead of trusting the
    // tree.
    if (m_stamp && now && *now == *m_stamp)
        return false;
    reload();
    return true;
}

void RegistryStore::reload()
{
    // Cleared first so that a throw below leaves it unset; the old tree stays in m_root, and the
    // next reloadIfChanged reads again.
    m_stamp.reset();
    // Taken before reading: a replacement while reading makes the next
    // reloadIfChanged() read again rather than keep a stale tree.
    const std::optional<FileStamp> stamp = currentStamp();
    QFile file(m_filePath);
    // A missing file is an empty store, not an error.
    if (!file.exists()) {
        m_root = std::make_unique<RegistryStoreKey>(QString::fromLatin1(RootName));
        m_stamp = stamp;
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw RegistryStoreError(QStringLiteral("%1 kann nicht gelesen werden: %2").arg(m_filePath, file.errorString()));
    QString errorText;
    auto root = parseJson(file.readAll(), &errorText);
    if (!root)
        throw RegistryStoreError(QStringLiteral("Die Datei %1 ist beschädigt: %2").arg(m_filePath, errorText));
    m_root = std::move(root);
    m_stamp = stamp;
}

void RegistryStore::save()
{
    const QString folder = QFileInfo(m_filePath).absolutePath();
    QString errorText;
    // Unset during the write, so a failed write leaves the tree marked as differing from the file.
    m_stamp.reset();
    if (!QDir().mkpath(folder)) {
        errorText = QStringLiteral("Der Ordner %1 kann nicht angelegt werden").arg(folder);
    } else if (shared::AtomicFile::write(m_filePath, toJson(), &errorText)) {
        // Records the stamp of the file just written, so this object's own save does not cause a
        // re-read.
        m_stamp = currentStamp();
        return;
    }
    throw RegistryStoreError(QStringLiteral("In %1 kann nicht geschrieben werden: %2").arg(m_filePath, errorText));
}

void RegistryStore::lock()
{
    if (isLocked())
        return;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    // A folder that cannot be made shows up below as a failure of tryLock.
    QDir().mkpath(folder);
    auto lockFile = std::make_unique<QLockFile>(m_filePath + QStringLiteral(".lock"));
    // Cleared so that an errno left over from earlier calls is not reported; EIO is reported when
    // tryLock set none.
    errno = 0;
    if (!lockFile->tryLock(LockTimeoutMs)) {
        const int reason = errno;
        // LockFailedError means another holder kept the lock for the whole timeout.
        if (lockFile->error() == QLockFile::LockFailedError)
            throw RegistryStoreError(QStringLiteral("Die Datei %1 ist von einem anderen Programm gesperrt").arg(m_filePath));
        // A full disk or a refused folder: no other program is involved, so say what the system said.
        throw RegistryStoreError(QStringLiteral("Die Sperrdatei %1 kann nicht angelegt werden: %2")
                                     .arg(m_filePath + QStringLiteral(".lock"),
                                          shared::SystemErrorText(reason != 0 ? reason : EIO)));
    }
    m_lock = std::move(lockFile);
}

void RegistryStore::unlock()
{
    // Destroying the QLockFile releases the lock.
    m_lock.reset();
}

bool RegistryStore::isLocked() const
{
    return m_lock != nullptr;
}

QStringList RegistryStore::splitKeyPath(const QString &keyPath)
{
    return keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool RegistryStore::keyExists(const QString &keyPath) const
{
    return findKey(keyPath) != nullptr;
}

RegistryStoreKey *RegistryStore::findKey(const QString &keyPath) const
{
    RegistryStoreKey *key = m_root.get();
    for (const QString &name : splitKeyPath(keyPath)) {
        key = key->child(name);
        if (!key)
            return nullptr;
    }
    return key;
}

RegistryStoreKey &RegistryStore::ensureKey(const QString &keyPath)
{
    RegistryStoreKey *key = m_root.get();
    // Creates each missing key on the way, so the result always refers to a key.
    for (const QString &name : splitKeyPath(keyPath))
        key = &key->ensureChild(name);
    return *key;
}

bool RegistryStore::deleteKey(const QString &keyPath)
{
    QStringList names = splitKeyPath(keyPath);
    // An empty path names the root, which is never removed.
    if (names.isEmpty())
        return false;
    const QString last = names.takeLast();
    // For Software\X, the parent is found by the path Software and the child X is removed; the
    // result is false when either is missing.
    RegistryStoreKey *parent = findKey(names.join(QLatin1Char('\\')));
    return parent && parent->removeChild(last);
}

QByteArray RegistryStore::toJson() const
{
    QByteArray out;
    out.reserve(1 << 20);
    JsonWriter json(out);
    out.append("{\n");
    // Top-level members follow sorted order, since HKEY_CURRENT_USER's upper-case letters sort
    // before format and version in ASCII. The root object's closing brace below is written
    // literally at level one.
    json.member(1, RootName);
    out.append("{\n");
    json.keyMembers(2, *m_root);
    out.append("    },\n");
    json.member(1, "format");
    json.string(FormatName);
    out.append(",\n");
    json.member(1, "version");
    out.append(QByteArray::number(FormatVersion));
    out.append("\n}\n");
    return out;
}

std::unique_ptr<RegistryStoreKey> RegistryStore::parseJson(const QByteArray &json, QString *errorText)
{
    // An editor may have put a byte-order mark before the text.
    const QByteArray text = json.startsWith("\xef\xbb\xbf") ? json.mid(3) : json;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    // The reported byte is 1-based and counted in the original data: a byte-order mark followed by
    // an error at offset 9 gives byte 13.
    if (document.isNull()) {
        // Qt's own error texts are English; the position is what helps.
        *errorText = QStringLiteral("kein gültiges JSON (Fehler bei Byte %1)").arg(parseError.offset + 1 + (json.size() - text.size()));
        return nullptr;
    }
    // A document whose top level is not an object yields an empty object, which fails the format
    // check.
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("format")).toString() != FormatName
        || object.value(QStringLiteral("version")).toInt() != FormatVersion) {
        *errorText = QStringLiteral("unbekanntes Format");
        return nullptr;
    }
    auto root = std::make_unique<RegistryStoreKey>(QString::fromLatin1(RootName));
    // A missing root member gives an empty object, which parseKey rejects as incomplete.
    if (!parseKey(object.value(QString::fromLatin1(RootName)).toObject(), *root, errorText))
        return nullptr;
    return root;
}

} // namespace platform
