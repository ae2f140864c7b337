/*
 * Turns membership days and points into levels and steps. Time spans are first reduced to whole
 * days, then looked up like a plain day count.
 */
#include "core/text/UserLevel.h"

namespace
{

// Lower bounds in days of levels 1 to 12.
const int DAY_BOUNDS[] = {1, 300, 610, 930, 1260, 1600, 1950, 2310, 2680, 3060, 3450, 3850};
const int DAY_LEVELS = sizeof(DAY_BOUNDS) / sizeof(DAY_BOUNDS[0]);

int WholeDays(time_t start, time_t now)
{
    if (now == 0)
        now = time(NULL);
    long long days = ((long long)now - (long long)start) / 86400;
    // Clamped so that the cast to int cannot change the sign of a huge span.
    if (days < -0x7FFFFFFFLL)
        days = -0x7FFFFFFFLL;
    if (days > 0x7FFFFFFFLL)
        days = 0x7FFFFFFFLL;
    return (int)days;
}

} // namespace

int LevelFromDays(int days)
{
    int level = 0;
    // Counts the bounds reached: 300 days passes 1 and 300 but not 610, giving level 2.
    while (level < DAY_LEVELS && days >= DAY_BOUNDS[level])
        ++level;
    return level;
}

int DaysForLevel(int level)
{
    if (level < 2 || level > DAY_LEVELS)
        return 0;
    return DAY_BOUNDS[level - 1];
}

int LevelSinceTime(time_t start, time_t now)
{
    return LevelFromDays(WholeDays(start, now));
}

int StepFromDays(int days)
{
    // The limits are the day bounds of levels 4, 7 and 10.
    if (days < 930)
        return 5;
    if (days < 1950)
        return 10;
    if (days < 3060)
        return 15;
    return 20;
}

int StepSinceTime(time_t start, time_t now)
{
    return StepFromDays(WholeDays(start, now));
}

int LevelFromPoints(int points)
{
    if (points < 1)
        return 0;
    if (points < 500)
        return 1;
    for (int level = 2; level <= 19; ++level)
    {
        // 1000 points is not below level 3's bound of 1000 but is below 2000, so the result is 3.
        if (points < PointsForLevel(level + 1))
            return level;
    }
    return 20;
}

int PointsForLevel(int level)
{
    if (level < 2 || level > 20)
        return 0;
    // The largest shift, 18, gives 131,072,000, which fits an int.
    return 500 << (level - 2);
}
