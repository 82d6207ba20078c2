/*
 * Reads a locale's formats from the C library through newlocale and nl_langinfo_l and turns its
 * strftime date and time formats into Qt format strings. The separators, the order of the date
 * fields and the day and month names are derived from these. Formatting hands the Qt strings to
 * QDate and QTime; parsing builds regular expressions from the separators and reads the fields in
 * the order of the short date format. user() builds its instance on the first call and returns
 * that same instance afterwards.
 */
#include "LocaleFormat.h"

#include "SessionLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <QRegularExpression>

namespace shared {

namespace {

QString langInfo(nl_item item, locale_t locale)
{
    // nl_langinfo_l returns text owned by the locale, so it is copied into a QString before
    // forLocale frees the locale.
    return QString::fromUtf8(nl_langinfo_l(item, locale));
}

// Turns a strftime format of the C library into a Qt date/time format.
QString qtFormatFromStrftime(const QString &format)
{
    QString result;
    QString literal;
    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        bool needsQuotes = false;
        for (QChar c : literal)
            needsQuotes = needsQuotes || c.isLetter() || c == QLatin1Char('\'');
        // Literal text holding letters or quotes is quoted so that Qt does not read it as fields:
        // "h" becomes "'h'", while "." stays as it is.
        result += needsQuotes ? QLatin1Char('\'') + QString(literal).replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'')
                              : literal;
        literal.clear();
    };
    for (int i = 0; i < format.size(); ++i) {
        // A "%" at the very end is kept as a literal character.
        if (format[i] != QLatin1Char('%') || i + 1 >= format.size()) {
            literal += format[i];
            continue;
        }
        QChar conversion = format[++i];
        // Flags and widths of GNU strftime (%-d, %Od, %Ey) change nothing here.
        while ((conversion == QLatin1Char('-') || conversion == QLatin1Char('_') || conversion == QLatin1Char('0')
                || conversion == QLatin1Char('O') || conversion == QLatin1Char('E')) && i + 1 < format.size())
            conversion = format[++i];
        QString piece;
        switch (conversion.toLatin1()) {
        case 'd': piece = QStringLiteral("dd"); break;
        case 'e': piece = QStringLiteral("d"); break;
        case 'm': piece = QStringLiteral("MM"); break;
        case 'Y': piece = QStringLiteral("yyyy"); break;
        case 'y': piece = QStringLiteral("yy"); break;
        case 'b': case 'h': piece = QStringLiteral("MMM"); break;
        case 'H': piece = QStringLiteral("HH"); break;
        case 'k': piece = QStringLiteral("H"); break;
        case 'I': piece = QStringLiteral("hh"); break;
        case 'l': piece = QStringLiteral("h"); break;
        case 'M': piece = QStringLiteral("mm"); break;
        case 'S': piece = QStringLiteral("ss"); break;
        case 'p': case 'P': piece = QStringLiteral("AP"); break;
        case 'T': piece = QStringLiteral("HH:mm:ss"); break;
        case 'R': piece = QStringLiteral("HH:mm"); break;
        case 'D': piece = QStringLiteral("MM/dd/yy"); break;
        case 'F': piece = QStringLiteral("yyyy-MM-dd"); break;
        case '%': literal += QLatin1Char('%'); continue;
        default: continue; // time zone, weekday and the like: not part of the short forms
        }
        flushLiteral();
        result += piece;
    }
    flushLiteral();
    // Dropped conversions can leave blanks at the edges: "%a %b %e" gives " MMM d", trimmed to
    // "MMM d".
    return result.trimmed();
}

// The first character of a format that is neither a field letter nor a blank.
QChar separatorOf(const QString &format, QChar fallback)
{
    bool quoted = false;
    // Quoted text is skipped; "dd.MM.yyyy" gives "." and "HH:mm:ss" gives ":", while a format of
    // only letters and blanks gives the fallback.
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!c.isLetter() && !c.isSpace() && !quoted)
            return c;
    }
    return fallback;
}

// Where day, month and year stand in a date format: e.g. "dMy" or "Mdy".
QString fieldOrder(const QString &format)
{
    QString order;
    for (QChar c : format) {
        if ((c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    }
    // "MM/dd/yy" gives "Mdy"; a format lacking one of the three fields, such as "MMM d", falls
    // back to day, month, year.
    return order.size() == 3 ? order : QStringLiteral("dMy");
}

} // namespace

LocaleFormat LocaleFormat::forLocale(const QByteArray &localeName)
{
    LocaleFormat format;
    // An unknown name falls back to C.UTF-8; when that fails too, the defaults declared in the
    // class stay and the name lists remain empty, so the name getters return empty strings.
    locale_t locale = newlocale(LC_ALL_MASK, localeName.constData(), static_cast<locale_t>(nullptr));
    if (!locale)
        locale = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!locale)
        return format;

    format.m_shortDateFormat = qtFormatFromStrftime(langInfo(D_FMT, locale));
    format.m_longTimeFormat = qtFormatFromStrftime(langInfo(T_FMT, locale));
    // A locale whose format has only unsupported conversions yields an empty string, which is
    // replaced here by the German forms.
    if (format.m_shortDateFormat.isEmpty())
        format.m_shortDateFormat = QStringLiteral("dd.MM.yyyy");
    if (format.m_longTimeFormat.isEmpty())
        format.m_longTimeFormat = QStringLiteral("HH:mm:ss");
    format.m_dateSeparator = separatorOf(format.m_shortDateFormat, QLatin1Char('.'));
    format.m_timeSeparator = separatorOf(format.m_longTimeFormat, QLatin1Char(':'));

    const QString thousands = langInfo(THOUSEP, locale);
    const QString radix = langInfo(RADIXCHAR, locale);
    format.m_decimalSeparator = radix.isEmpty() ? QLatin1Char('.') : radix.at(0);
    // Without a thousands separator, as in the C locale with radix ".", the character not used for
    // decimals is taken, which is "," there.
    format.m_thousandSeparator = !thousands.isEmpty() ? thousands.at(0)
                                 : format.m_decimalSeparator == QLatin1Char(',') ? QLatin1Char('.')
                                                                                : QLatin1Char(',');

    // The C library counts weekdays from Sunday; ours start on Monday.
    for (int day = 1; day <= 7; ++day) {
        // Day 1 takes index 1, the C library's Monday; day 7 takes index 0, its Sunday.
        const int index = day % 7;
        format.m_shortDayNames << langInfo(nl_item(ABDAY_1 + index), locale);
        format.m_longDayNames << langInfo(nl_item(DAY_1 + index), locale);
    }
    for (int month = 0; month < 12; ++month) {
        format.m_shortMonthNames << langInfo(nl_item(ABMON_1 + month), locale);
        format.m_longMonthNames << langInfo(nl_item(MON_1 + month), locale);
    }
    freelocale(locale);
    return format;
}

const LocaleFormat &LocaleFormat::user()
{
    // Without a locale in the environment (cron, systemd) the desktop session's.
    static const LocaleFormat format = forLocale(SessionLocale::name());
    // The static is set up once, on the first call, so the locale is not looked up again later in
    // the process.
    return format;
}

QString LocaleFormat::formatShortDate(QDate date) const
{
    return date.toString(m_shortDateFormat);
}

QString LocaleFormat::formatLongTime(QTime time) const
{
    return time.toString(m_longTimeFormat);
}

QString LocaleFormat::formatDateTime(DateTime dateTime) const
{
    return formatShortDate(dateTime.date()) + QLatin1Char(' ') + formatLongTime(dateTime.time());
}

QString LocaleFormat::formatDate(DateTime dateTime) const
{
    return formatShortDate(dateTime.date());
}

QString LocaleFormat::formatTime(DateTime dateTime) const
{
    return formatLongTime(dateTime.time());
}

namespace {

// Two-digit years fall into the 100 years around today (50 back, 49 ahead).
int expandYear(int year, int digits)
{
    // More than two digits are taken as written, so "024" is the year 24.
    if (digits > 2)
        return year;
    const int current = QDate::currentDate().year();
    const int century = current / 100 * 100;
    // With the current year at 2061, "12" first gives 2112, more than 49 ahead, so it becomes
    // 2012; "99" gives 2099 and stays.
    int full = century + year;
    if (full > current + 49)
        full -= 100;
    else if (full < current - 50)
        full += 100;
    return full;
}

} // namespace

bool LocaleFormat::parseDate(const QString &text, QDate &result) const
{
    // Only the locale's own date separator: "01/02/2024" is no German date.
    const QString separator = QRegularExpression::escape(QString(m_dateSeparator));
    // The first and last fields take up to four digits and the middle one up to two, with the same
    // separator between both pairs.
    const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,4})%1(\\d{1,2})%1(\\d{1,4})\\s*$").arg(separator));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const QString order = fieldOrder(m_shortDateFormat);
    int day = 0, month = 0, year = 0, yearDigits = 4;
    for (int i = 0; i < 3; ++i) {
        const QString field = match.captured(i + 1);
        // With "dd.MM.yyyy", "17.5.24" gives day 17, month 5 and the two-digit year 24, which
        // expandYear widens.
        switch (order.at(i).toLatin1()) {
        case 'd': day = field.toInt(); break;
        case 'M': month = field.toInt(); break;
        default: year = field.toInt(); yearDigits = int(field.size()); break;
        }
    }
    const QDate date(expandYear(year, yearDigits), month, day);
    // Impossible dates, such as day 31 in month 2, fail here and leave result untouched.
    if (!date.isValid())
        return false;
    result = date;
    return true;
}

bool LocaleFormat::parseDateTime(const QString &text, DateTime &result) const
{
    const QString trimmed = text.trimmed();
    // Only the first blank separates date from time; everything after it must form a whole time,
    // or the parse fails.
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    QDate date;
    if (!parseDate(blank < 0 ? trimmed : trimmed.left(blank), date))
        return false;
    QTime time(0, 0);
    if (blank >= 0) {
        // The locale's time separator; ":" is always understood as well.
        const QString separator = QRegularExpression::escape(QString(m_timeSeparator));
        const QRegularExpression pattern(
            QStringLiteral("^\\s*(\\d{1,2})(?::|%1)(\\d{1,2})(?:(?::|%1)(\\d{1,2})(?:[.,](\\d{1,3}))?)?\\s*$")
                .arg(separator));
        const QRegularExpressionMatch match = pattern.match(trimmed.mid(blank + 1));
        if (!match.hasMatch())
            return false;
        const QString msecText = match.captured(4);
        // A fraction is read as milliseconds after padding to three digits: ",5" gives 500 and
        // ",05" gives 50.
        const int msec = msecText.isEmpty() ? 0 : QString(msecText + QStringLiteral("00")).left(3).toInt();
        // Missing seconds are captured as empty text, which toInt turns into 0; hours above 23 or
        // minutes above 59 make the time invalid.
        time = QTime(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), msec);
        if (!time.isValid())
            return false;
    }
    result = DateTime::fromDateAndTime(date, time);
    return true;
}

namespace {

QString nameAt(const QStringList &names, int index)
{
    // Numbers out of range, such as day 0 or month 13, and the empty lists left by a failed
    // forLocale give an empty string.
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

} // namespace

QString LocaleFormat::shortDayName(int dayOfWeek) const
{
    return nameAt(m_shortDayNames, dayOfWeek - 1);
}

QString LocaleFormat::longDayName(int dayOfWeek) const
{
    return nameAt(m_longDayNames, dayOfWeek - 1);
}

QString LocaleFormat::shortMonthName(int month) const
{
    return nameAt(m_shortMonthNames, month - 1);
}

QString LocaleFormat::longMonthName(int month) const
{
    return nameAt(m_longMonthNames, month - 1);
}

QString LocaleFormat::formatThousands(qint64 value) const
{
    const bool negative = value < 0;
    // Negating as quint64 yields the magnitude even for the smallest qint64, whose negation does
    // not fit in qint64.
    QString digits = QString::number(negative ? -quint64(value) : quint64(value));
    // Inserting from the right keeps the positions still to come valid: "1234567" gets separators
    // at 4 and then at 1, giving "1.234.567" with ".".
    for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
        digits.insert(pos, m_thousandSeparator);
    return negative ? QLatin1Char('-') + digits : digits;
}

} // namespace shared
