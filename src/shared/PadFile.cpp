/*
 * Reads a PAD update document with QXmlStreamReader and keeps the text of six fixed element paths.
 * It tracks those paths as a stack of element names from the root. Name, version and download
 * address must be present; year, month and day fall back to defaults when absent or not whole
 * numbers. The return value is a German error text, empty on success. A date error comes after
 * name, version and address are already stored in the caller's Info.
 */
#include "PadFile.h"

#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>

namespace shared {

namespace {

const QString PathName = QStringLiteral("/XML_DIZ_INFO/Program_Info/Program_Name");
const QString PathVersion = QStringLiteral("/XML_DIZ_INFO/Program_Info/Program_Version");
const QString PathYear = QStringLiteral("/XML_DIZ_INFO/Program_Info/Program_Release_Year");
const QString PathMonth = QStringLiteral("/XML_DIZ_INFO/Program_Info/Program_Release_Month");
const QString PathDay = QStringLiteral("/XML_DIZ_INFO/Program_Info/Program_Release_Day");
const QString PathDownload = QStringLiteral("/XML_DIZ_INFO/Web_Info/Download_URLs/Primary_Download_URL");

// A whole decimal number; the default when the text is not one.
int wholeNumber(const QString &text, int defaultValue)
{
    // Anchored at both ends with only leading blanks allowed, so "12 " gives the default whatever
    // toInt makes of it. The ok flag adds the int range check, so "99999999999" gives the default
    // too.
    static const QRegularExpression digits(QStringLiteral("^\\s*[+-]?\\d+$"));
    bool ok = false;
    const int value = text.toInt(&ok);
    return digits.match(text).hasMatch() && ok ? value : defaultValue;
}

} // namespace

QString PadFile::parse(const QByteArray &data, Info &info)
{
    std::map<QString, QString> values;
    QXmlStreamReader reader(data);
    QStringList path;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (path.isEmpty()) {
                if (reader.name() != QLatin1String("XML_DIZ_INFO"))
                    return QStringLiteral("Die Versionsinformationen sind ungültig (kein PAD-Format).");
                sawRoot = true;
            }
            path.append(reader.name().toString());
            // For example, Program_Name inside Program_Info inside the root gives
            // "/XML_DIZ_INFO/Program_Info/Program_Name", which equals PathName.
            const QString key = QLatin1Char('/') + path.join(QLatin1Char('/'));
            if (key == PathName || key == PathVersion || key == PathYear || key == PathMonth || key == PathDay
                || key == PathDownload) {
                const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                values.emplace(key, text); // the first node a path selects
                // readElementText consumes the element up to its end tag, so the loop never sees
                // that EndElement. The name is popped here instead, or every later key would carry
                // a stale segment.
                path.removeLast();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            path.removeLast();
        }
    }
    // The !sawRoot check covers input that ends without any start element and without a reader
    // error.
    if (reader.hasError() || !sawRoot)
        return QStringLiteral("Die Versionsinformationen sind ungültig: %1")
            .arg(reader.hasError() ? reader.errorString() : QStringLiteral("leeres Dokument"));
    for (const QString &required : {PathName, PathVersion, PathDownload}) {
        if (values.find(required) == values.end())
            return QStringLiteral("Die Versionsinformationen sind unvollständig (%1 fehlt).").arg(required);
    }
    info.programName = values[PathName];
    info.version = values[PathVersion];
    info.downloadUrl = values[PathDownload].trimmed();
    const auto valueOf = [&values](const QString &key) {
        const auto it = values.find(key);
        return it == values.end() ? QString() : it->second;
    };
    // Missing or non-numeric parts become 1980, 1 and 1. Parts that are numbers but no calendar
    // day, such as month 2 with day 30 or month 13, make an invalid QDate and the error below.
    info.releaseDate = QDate(wholeNumber(valueOf(PathYear), 1980), wholeNumber(valueOf(PathMonth), 1),
                             wholeNumber(valueOf(PathDay), 1));
    if (!info.releaseDate.isValid())
        return QStringLiteral("Das Veröffentlichungsdatum der aktuellen Version ist ungültig.");
    return {};
}

} // namespace shared
