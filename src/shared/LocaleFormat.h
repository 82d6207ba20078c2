// The user's date, time and number formats, taken from the C library's locale (LC_TIME, LC_NUMERIC).
#pragma once

#include "DateTime.h"

#include <QString>
#include <QStringList>

namespace shared {

// On a German system: short date "17.05.2024", long time "08:05:33",
// thousands separator ".", weekday abbreviations "Mo" … "So".
class LocaleFormat final
{
public:
    // Formats of the locale that the environment names (LC_ALL, LC_TIME,
    // LANG); when it names none, of the user's session (SessionLocale).
    static const LocaleFormat &user();
    // Formats of a named locale such as "de_DE.UTF-8"; the C locale when unknown.
    static LocaleFormat forLocale(const QByteArray &localeName);

    // Qt format strings derived from the locale's strftime formats.
    QString shortDateFormat() const { return m_shortDateFormat; }
    QString longTimeFormat() const { return m_longTimeFormat; }

    QString formatShortDate(QDate date) const;
    QString formatLongTime(QTime time) const;
    // Short date, a blank, long time: "17.05.2024 08:05:33".
    QString formatDateTime(DateTime dateTime) const;
    QString formatDate(DateTime dateTime) const;
    QString formatTime(DateTime dateTime) const;

    // Parsing accepts what formatDateTime writes; the time may be missing
    // (midnight). Returns false and leaves `result` unchanged when the text
    // does not parse.
    bool parseDateTime(const QString &text, DateTime &result) const;
    bool parseDate(const QString &text, QDate &result) const;

    QChar thousandSeparator() const { return m_thousandSeparator; }
    QChar decimalSeparator() const { return m_decimalSeparator; }
    QChar dateSeparator() const { return m_dateSeparator; }
    QChar timeSeparator() const { return m_timeSeparator; }

    // dayOfWeek 1 = Monday … 7 = Sunday, as QDate::dayOfWeek.
    QString shortDayName(int dayOfWeek) const;
    QString longDayName(int dayOfWeek) const;
    // month 1 … 12
    QString shortMonthName(int month) const;
    QString longMonthName(int month) const;

    // Integer with thousands separators: 1234567 -> "1.234.567".
    QString formatThousands(qint64 value) const;

private:
    LocaleFormat() = default;

    QString m_shortDateFormat = QStringLiteral("dd.MM.yyyy");
    QString m_longTimeFormat = QStringLiteral("HH:mm:ss");
    QChar m_thousandSeparator = QLatin1Char('.');
    QChar m_decimalSeparator = QLatin1Char(',');
    QChar m_dateSeparator = QLatin1Char('.');
    QChar m_timeSeparator = QLatin1Char(':');
    QStringList m_shortDayNames; // Monday first
    QStringList m_longDayNames;
    QStringList m_shortMonthNames;
    QStringList m_longMonthNames;
};

} // namespace shared
