// String ids of the afx tests' resources (the program's and the strings module's).
#define IDS_AFXTEST_SHARED 100
#define IDS_AFXTEST_PROGRAM_ONLY 101
#define IDS_AFXTEST_LONG 102
#define IDS_AFXTEST_FORMAT 103
#define IDS_AFXTEST_MISSING 199
