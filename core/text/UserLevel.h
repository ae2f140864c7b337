// Level tables for user ranks by days of membership and by points. Thresholds are the
// lower bounds of the next level.
#pragma once

#include <time.h>

int LevelFromDays(int days);
// The lower bound in days of levels 2 to 12; 0 for other levels.
int DaysForLevel(int level);
// LevelFromDays of whole days from start to now; now 0 means the current time.
int LevelSinceTime(time_t start, time_t now);
int StepFromDays(int days);
int StepSinceTime(time_t start, time_t now);
int LevelFromPoints(int points);
// 500 * 2^(level - 2) for levels 2 to 20; 0 otherwise.
int PointsForLevel(int level);
