// Date and time texts, packed date-times and decimal date-times.
//
// Packed date-time (32 bits): year - 1999 in bits 24-31, month 1-12 in bits 18-23, day in
// bits 12-17, hour in bits 6-11, minute in bits 0-5.
// Decimal date-times: yymmddhhmm (years 2000-2099; a 32-bit value holds years up to 2042)
// and yyyymmddhh.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <time.h>

// Buffers that receive "yyyy-mm-dd hh:mm:ss" need this many bytes.
const int DATE_TEXT_SIZE = 20;

// "%04d-%02d-%02d %02d:%02d:%02d" of the local time; an invalid time gives the current time.
void TimeToText(char* buffer, time_t t);
// Copies format into buffer (size bytes), replacing %D day, %H hour, %I minute, %M month,
// %S second (each two digits) and %Y year (four digits), letters in either case; "%%" gives
// "%", "%" and any other character give nothing. An invalid time gives an empty text.
void FormatTime(char* buffer, size_t size, time_t t, const char* format);
// Reads year (below 100: plus 2000), month, day, hour, minute and second, each the next
// number after non-digits; an empty text gives the current local time.
void TextToTm(const char* text, struct tm* out);
time_t TextToTime(const char* text);

void UnpackDateTime(DWORD packed, struct tm* out);
void PackedToText(char* buffer, DWORD packed);
// Reads year (below 100: plus 2000), month, day, hour and minute.
DWORD TextToPacked(const char* text);
DWORD AddSecondsToPacked(DWORD packed, int seconds);

void DecimalToTm(DWORD yymmddhhmm, struct tm* out);
// "%04d-%02d-%02d %02d:%02d:00".
void DecimalToText(DWORD yymmddhhmm, char* buffer);
time_t DecimalToTime(DWORD yymmddhhmm);
DWORD TextToDecimal(const char* text);
// yymmddhhmm of the given local time, or of now when it is invalid.
DWORD NowAsDecimal(time_t t);
// 0 gives 0.
time_t DateHourToTime(DWORD yyyymmddhh);

// The absolute difference between the tick count and start.
DWORD TickDiff(DWORD start);
