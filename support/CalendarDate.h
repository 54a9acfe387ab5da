#pragma once
// The simulated clock is a Julian date held in one double (days since noon of
// 1 January 4713 BC, Julian calendar). CalendarDate is its calendar form in
// Universal Time: astronomical years (year 0 is 1 BC), the Julian calendar up
// to 4 October 1582 and the Gregorian calendar from 15 October 1582 on.
#include <QDomElement>
#include <string>

struct CalendarDate {
    int year = 0;
    int month = 1; // 1 … 12
    int day = 1; // 1 … 31
    int hour = 0; // 0 … 23
    int minute = 0; // 0 … 59
    double second = 0; // 0 ≤ second < 60, with fraction

    bool operator==(const CalendarDate&) const = default;
};

// Julian day 0 is a Monday.
extern const char weekdayNames[7][10];

double toJulian(const CalendarDate& date);
CalendarDate fromJulian(double jd);

// The computer's current UTC time, whole seconds.
CalendarDate currentUtcDate();

// The start date from a DATE element. A JULIANDATE attribute wins outright;
// otherwise YEAR, MONTH, DAY, HOUR, MINUTE and SECOND replace the fields of the
// current UTC time that they name. A null element gives the current UTC time.
CalendarDate readDate(const QDomElement& element);
// The same with an explicit "now", so the partial-field rule can be checked.
CalendarDate readDate(const QDomElement& element, const CalendarDate& now);

// "Saturday 2000/01/01 12:00:00": weekday, date and the time with the seconds
// truncated.
std::string formatDate(const CalendarDate& date);

// One frame of the simulated clock: dtMs real milliseconds pass timeSpeedup
// times faster.
double advanceJulianDate(double julianDate, double dtMs, double timeSpeedup);
