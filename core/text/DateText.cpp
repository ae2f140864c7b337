/*
 * Converts local date-times between time_t, text, the packed form and the decimal forms, with
 * struct tm as the meeting point. Readers pull numbers out of a text by scanning, or out of an
 * integer by shifts or divisions, and hand them to SetFields; writers finish in FormatTm, Pack or
 * ToDecimal. Fields are not range-checked on the way, so month 13 stays 13 until mktime normalises
 * it. The packed and yymmddhhmm forms have no seconds, so a round trip through them sets seconds
 * to 0.
 */
#include "core/text/DateText.h"

#include "core/text/Tick.h"

#include <stdio.h>
#include <string.h>

namespace
{

// The next number after non-digits; 0 when none is left.
int ReadNext(const char*& p)
{
    // Signs are skipped like other separators: in "2024-03-05" the calls give 2024, 3 and 5, never
    // -3.
    while (*p && !(*p >= '0' && *p <= '9'))
        ++p;
    int value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10 + (*p++ - '0');
    return value;
}

bool LocalTime(time_t t, struct tm* out)
{
    // localtime returns a buffer owned by the runtime that later calls may overwrite, hence the
    // copy into *out. It gives NULL for a time it cannot represent, and *out is then untouched.
    struct tm* local = localtime(&t);
    if (!local)
        return false;
    *out = *local;
    return true;
}

void Now(struct tm* out)
{
    time_t now = time(NULL);
    if (!LocalTime(now, out))
        memset(out, 0, sizeof(*out));
}

void SetFields(struct tm* out, int year, int month, int day, int hour, int minute, int second)
{
    // Clears the members not set below, such as tm_wday, so none is left indeterminate.
    memset(out, 0, sizeof(*out));
    out->tm_year = year - 1900;
    out->tm_mon = month - 1;
    out->tm_mday = day;
    out->tm_hour = hour;
    out->tm_min = minute;
    out->tm_sec = second;
    // -1 lets mktime decide whether daylight saving applies; 0 would shift summer times by an
    // hour.
    out->tm_isdst = -1;
}

int FullYear(int year)
{
    // 24 gives 2024 and 99 gives 2099; a missing year reads as 0 and so becomes 2000.
    return year < 100 ? year + 2000 : year;
}

DWORD Pack(const struct tm& t)
{
    // 2024-03-05 14:30 packs as 25, 3, 5, 14, 30, which is 0x190C539E. With the year on top,
    // packed values compare in time order for years 1999 to 2254; the 8-bit mask wraps others.
    return ((DWORD)(t.tm_year + 1900 - 1999) & 0xFF) << 24 | ((DWORD)(t.tm_mon + 1) & 0x3F) << 18 |
           ((DWORD)t.tm_mday & 0x3F) << 12 | ((DWORD)t.tm_hour & 0x3F) << 6 |
           ((DWORD)t.tm_min & 0x3F);
}

DWORD ToDecimal(const struct tm& t)
{
    DWORD year = (DWORD)((t.tm_year + 1900) % 100);
    // Each step shifts two decimal digits: 2024-03-05 14:30 gives 2403051430.
    return (((year * 100 + (DWORD)(t.tm_mon + 1)) * 100 + (DWORD)t.tm_mday) * 100 +
            (DWORD)t.tm_hour) *
               100 +
           (DWORD)t.tm_min;
}

void FormatTm(char* buffer, const struct tm& t)
{
    snprintf(buffer, DATE_TEXT_SIZE, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900,
             t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

} // namespace

void TimeToText(char* buffer, time_t t)
{
    if (!buffer)
        return;
    struct tm local;
    if (!LocalTime(t, &local))
        Now(&local);
    FormatTm(buffer, local);
}

void FormatTime(char* buffer, size_t size, time_t t, const char* format)
{
    if (!buffer || size == 0)
        return;
    buffer[0] = '\0';
    struct tm local;
    if (!format || !LocalTime(t, &local))
        return;
    size_t used = 0;
    auto append = [&](const char* text)
    {
        size_t n = strlen(text);
        // Keeps used at size - 1 or less, leaving room for the NUL: with size 5, "%Y-%M" ends as
        // "2024" and later appends copy 0 bytes.
        if (used + n > size - 1)
            n = size - 1 - used;
        memcpy(buffer + used, text, n);
        used += n;
        buffer[used] = '\0';
    };
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
        {
            char one[2] = {*p, '\0'};
            append(one);
            continue;
        }
        char field[8] = "";
        switch (p[1])
        {
        case 'D':
        case 'd': snprintf(field, sizeof(field), "%02d", local.tm_mday); break;
        case 'H':
        case 'h': snprintf(field, sizeof(field), "%02d", local.tm_hour); break;
        case 'I':
        case 'i': snprintf(field, sizeof(field), "%02d", local.tm_min); break;
        case 'M':
        case 'm': snprintf(field, sizeof(field), "%02d", local.tm_mon + 1); break;
        case 'S':
        case 's': snprintf(field, sizeof(field), "%02d", local.tm_sec); break;
        case 'Y':
        case 'y': snprintf(field, sizeof(field), "%04d", local.tm_year + 1900); break;
        case '%': strcpy(field, "%"); break;
        default: break;
        }
        append(field);
        // A "%" at the very end has the NUL as its letter; stepping over it would carry the loop
        // past the end of format.
        if (!p[1])
            break;
        ++p;
    }
}

void TextToTm(const char* text, struct tm* out)
{
    if (!out)
        return;
    if (!text || !*text)
    {
        Now(out);
        return;
    }
    const char* p = text;
    // One statement per field keeps the reading order fixed, since every call advances p; as
    // arguments of a single call they could be evaluated in any order. Fields missing from the
    // text become 0.
    int year = FullYear(ReadNext(p));
    int month = ReadNext(p);
    int day = ReadNext(p);
    int hour = ReadNext(p);
    int minute = ReadNext(p);
    int second = ReadNext(p);
    SetFields(out, year, month, day, hour, minute, second);
}

time_t TextToTime(const char* text)
{
    if (!text || !*text)
        return time(NULL);
    struct tm t;
    TextToTm(text, &t);
    // mktime normalises odd fields: "2024-03" has day 0 and gives 29 February 2024, 00:00. It
    // returns -1 when the time cannot be represented.
    return mktime(&t);
}

void UnpackDateTime(DWORD packed, struct tm* out)
{
    if (!out)
        return;
    // A packed 0 unpacks to year 1999, month 0, day 0, which PackedToText shows as "1999-00-00
    // 00:00:00".
    SetFields(out, (int)(packed >> 24) + 1999, (int)((packed >> 18) & 0x3F),
              (int)((packed >> 12) & 0x3F), (int)((packed >> 6) & 0x3F), (int)(packed & 0x3F), 0);
}

void PackedToText(char* buffer, DWORD packed)
{
    if (!buffer)
        return;
    struct tm t;
    UnpackDateTime(packed, &t);
    FormatTm(buffer, t);
}

// An empty text is not taken as now, unlike in TextToTm: its fields read as 0 and the result is
// 0x01000000, year 2000 with the rest 0.
DWORD TextToPacked(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    struct tm t;
    int year = FullYear(ReadNext(p));
    int month = ReadNext(p);
    int day = ReadNext(p);
    int hour = ReadNext(p);
    int minute = ReadNext(p);
    SetFields(&t, year, month, day, hour, minute, 0);
    return Pack(t);
}

// Goes through time_t so that carries over hours, months and daylight saving come out right;
// seconds may be negative. The result is cut to the minute: 14:30 plus 90 gives 14:31, plus 30
// stays 14:30. If either conversion fails, packed comes back unchanged.
DWORD AddSecondsToPacked(DWORD packed, int seconds)
{
    struct tm t;
    UnpackDateTime(packed, &t);
    time_t value = mktime(&t);
    if (value == (time_t)-1)
        return packed;
    struct tm local;
    if (!LocalTime(value + seconds, &local))
        return packed;
    return Pack(local);
}

void DecimalToTm(DWORD d, struct tm* out)
{
    if (!out)
        return;
    // For 2403051430 the divisions give 24, 3, 5, 14 and 30.
    SetFields(out, 2000 + (int)(d / 100000000u), (int)(d / 1000000u % 100), (int)(d / 10000u % 100),
              (int)(d / 100u % 100), (int)(d % 100), 0);
}

void DecimalToText(DWORD d, char* buffer)
{
    if (!buffer)
        return;
    struct tm t;
    DecimalToTm(d, &t);
    FormatTm(buffer, t);
}

time_t DecimalToTime(DWORD d)
{
    struct tm t;
    DecimalToTm(d, &t);
    return mktime(&t);
}

DWORD TextToDecimal(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    struct tm t;
    int year = FullYear(ReadNext(p));
    int month = ReadNext(p);
    int day = ReadNext(p);
    int hour = ReadNext(p);
    int minute = ReadNext(p);
    SetFields(&t, year, month, day, hour, minute, 0);
    return ToDecimal(t);
}

DWORD NowAsDecimal(time_t t)
{
    struct tm local;
    if (!LocalTime(t, &local))
        Now(&local);
    return ToDecimal(local);
}

time_t DateHourToTime(DWORD d)
{
    if (d == 0)
        return 0;
    struct tm t;
    // The year has four digits here, so 2000 is not added: 2024030514 gives 2024, 3, 5 and hour
    // 14.
    SetFields(&t, (int)(d / 1000000u), (int)(d / 10000u % 100), (int)(d / 100u % 100),
              (int)(d % 100), 0, 0);
    return mktime(&t);
}

DWORD TickDiff(DWORD start)
{
    DWORD now = HMGetTickCount();
    return now >= start ? now - start : start - now;
}
