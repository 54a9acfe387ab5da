#include "support/CalendarDate.h"

#include "support/XmlFile.h"

#include <cmath>
#include <string>
#include <cstdlib>
#include <cstdio>
#include <ctime>

const char weekdayNames[7][10] = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
};

double toJulian(const CalendarDate& date)
{
    const int y = date.year;
    const int m = date.month;
    const int d = date.day;

    // January and February count as months 13 and 14 of the previous year, so
    // the leap day falls at the end of the counted year.
    const int yy = m < 3 ? y - 1 : y;
    const int mm = m < 3 ? m + 12 : m;

    // Gregorian correction from 15 October 1582 on; earlier dates stay Julian.
    const bool gregorian = y > 1582 || (y == 1582 && (m > 10 || (m == 10 && d > 14)));
    const int b = gregorian ? yy / 400 - yy / 100 : -2;

    // floor, not truncation, keeps years before 0 on the same day count.
    return std::floor(365.25 * yy) + std::floor(30.6001 * (mm + 1)) + d + date.hour / 24.0 + date.minute / 1440.0 +
        date.second / 86400.0 + b + 1720996.5;
}

CalendarDate fromJulian(double jd)
{
    const double z = std::trunc(jd + 0.5);
    const double f = (jd + 0.5) - z;

    double a = z + 1524;
    if (z > 2299160) {
        const double alpha = std::trunc((z - 1867216.25) * (1.0 / 36524.25));
        a = z + alpha - std::trunc(alpha / 4) + 1525;
    }
    const double c = std::trunc((a - 122.1) * (1.0 / 365.25));
    const double d = std::trunc(365.25 * c);
    const double e = std::trunc((a - d) * (1.0 / 30.6001));

    CalendarDate date;
    date.month = static_cast<int>(e < 14 ? e - 1 : e - 13);
    date.year = static_cast<int>(date.month > 2 ? c - 4716 : c - 4715);

    double t = a - d - std::trunc(30.6001 * e) + f;
    date.day = static_cast<int>(t);
    t = (t - std::trunc(t)) * 24;
    date.hour = static_cast<int>(t);
    t = (t - std::trunc(t)) * 60;
    date.minute = static_cast<int>(t);
    date.second = (t - std::trunc(t)) * 60;
    return date;
}

CalendarDate currentUtcDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    CalendarDate date;
    date.year = utc.tm_year + 1900;
    date.month = utc.tm_mon + 1;
    date.day = utc.tm_mday;
    date.hour = utc.tm_hour;
    date.minute = utc.tm_min;
    date.second = utc.tm_sec;
    return date;
}

CalendarDate readDate(const QDomElement& element)
{
    return readDate(element, currentUtcDate());
}

CalendarDate readDate(const QDomElement& element, const CalendarDate& now)
{
    if (element.isNull())
        return now;
    // Beyond these the day arithmetic leaves the range of its integers; no
    // simulation needs a date millions of years away.
    constexpr double kJulianLimit = 1e9;
    constexpr double kFieldLimit = 1e6;
    if (element.hasAttribute(QStringLiteral("JULIANDATE"))) {
        const double jd = XmlFile::number(element, "JULIANDATE", 0.0);
        if (std::fabs(jd) <= kJulianLimit)
            return fromJulian(jd);
        XmlFile::warnValue(element, "JULIANDATE", "out of range; the current time is used");
        return now;
    }

    CalendarDate date = now;
    struct Field {
        const char* name;
        int* value;
        int first, last; // the field's calendar range
    };
    const Field fields[] = {
        {"YEAR", &date.year, -1000000, 1000000},
        {"MONTH", &date.month, 1, 12},
        {"DAY", &date.day, 1, 31},
        {"HOUR", &date.hour, 0, 23},
        {"MINUTE", &date.minute, 0, 59},
    };
    for (const Field& field : fields) {
        const QString name = QString::fromLatin1(field.name);
        if (!element.hasAttribute(name))
            continue;
        // Whole numbers as the toolkit reads them; a fraction or other text is 0.
        bool ok = false;
        const int value = element.attribute(name).trimmed().toInt(&ok);
        if (!ok)
            XmlFile::warnValue(element, field.name, "not a whole number, read as 0");
        if (std::abs(double(value)) > kFieldLimit) {
            XmlFile::warnValue(element, field.name, "out of range; the current time's value is kept");
            continue;
        }
        // Outside its calendar range a field still counts on (month 0 is the
        // December before); the date is not what it reads like, so say so.
        if (ok && (value < field.first || value > field.last))
            XmlFile::warnValue(element, field.name,
                               ("outside " + std::to_string(field.first) + " to " + std::to_string(field.last) +
                                "; the date is counted on from it")
                                   .c_str());
        *field.value = value;
    }
    if (element.hasAttribute(QStringLiteral("SECOND"))) {
        const double second = XmlFile::number(element, "SECOND", 0.0);
        if (std::fabs(second) <= kFieldLimit)
            date.second = second;
        else
            XmlFile::warnValue(element, "SECOND", "out of range; the current time's value is kept");
    }
    return date;
}

std::string formatDate(const CalendarDate& date)
{
    // floor rather than truncation: for days before Julian day 0 truncation
    // would name the weekday of the day after.
    const long long dayNumber = static_cast<long long>(std::floor(toJulian(date) + 0.5));
    const int weekday = static_cast<int>(((dayNumber % 7) + 7) % 7);

    char text[96];
    std::snprintf(text, sizeof text, "%s %04d/%02d/%02d %02d:%02d:%02d", weekdayNames[weekday], date.year, date.month,
                  date.day, date.hour, date.minute, static_cast<int>(date.second));
    return text;
}

double advanceJulianDate(double julianDate, double dtMs, double timeSpeedup)
{
    return julianDate + dtMs * timeSpeedup * 0.001 * (1.0 / 86400);
}
