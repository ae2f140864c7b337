// Prints how long the owner-draw list takes to take 10,000 rows of five columns, to sort them
// by each column, and to paint one screen of them (a frame is 16 ms). Needs a display.
#include "afxwin.h"

#include <cstdio>

#include "odctrl/list/ODListCtrl.h"

namespace
{
// Every score value repeats in this many rows: (i * 37) % 1000 runs through all of 0 to 999 before
// it comes round, so 10,000 rows hold each score ten times and the sorts meet many equal keys.
const int kRows = 10000;

// Milliseconds from the performance counter. The start point is arbitrary, so only the difference
// of two calls means anything.
double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return t.QuadPart * 1000.0 / f.QuadPart;
}

// Handles what is queued and returns as soon as the queue is empty. Called outside the timed
// stretches, so that leftover messages do not fall into a later figure.
void Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}
} // namespace

int main()
{
    CWnd host;
    if (!host.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW)), "bench",
                       WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 820, 620, NULL, NULL))
    {
        printf("no window\n");
        return 1;
    }
    CODListCtrl list;
    RECT r = {0, 0, 800, 600};
    if (!list.Create(WS_CHILD | WS_VISIBLE | ODLVS_HGRID | ODLVS_VGRID | ODLVS_ALTROWS, r, &host,
                     1))
    {
        printf("no list\n");
        return 1;
    }
    list.InsertColour(0, RGB(240, 244, 250));
    static const char* const kTitles[] = {"编号", "名字", "分数", "勾选", "分组"};
    static const char* const kNames[] = {"张三", "李四", "王五", "abc",  "Zed",   "赵六",
                                         "钱七", "孙八", "周九", "吴十", "apple", "阿"};
    for (int c = 0; c < 5; ++c)
    {
        ODLVCOLUMN col = {HDF_STRING | HDF_LEFT, 150, 20, 0, -1, kTitles[c]};
        list.InsertColumn(c, &col);
        list.ShowColumn(c, c);
    }
    Pump();

    double t0 = Now();
    // Redraw stays off for the whole fill, so no row pays for a repaint. Turning it on again still
    // lies before t1 and is counted.
    list.SetRedraw(FALSE);
    for (int i = 0; i < kRows; ++i)
    {
        char id[16], score[16];
        sprintf(id, "R%05d", i);
        list.InsertItem(id);
        // The multiplier scatters the names: rows 0, 1, 2 and 3 take entries 0, 7, 2 and 9, so the
        // rows do not arrive already sorted.
        list.SetItemText(i, 1, kNames[(i * 7) % 12]);
        sprintf(score, "%03d", (i * 37) % 1000);
        list.SetItemText(i, 2, score);
        list.SetItemCheck(i, 3, (i * 5) % 3);
        list.SetItemText(i, 4, (i % 4) < 2 ? "甲" : "乙");
    }
    list.SetRedraw(TRUE);
    double t1 = Now();
    printf("insert %d rows x 5 columns        %9.2f ms\n", kRows, t1 - t0);

    double sortTotal = 0;
    for (int c = 0; c < 5; ++c)
    {
        double a = Now();
        list.SortColumn(c, TRUE);
        double b = Now();
        sortTotal += b - a;
        printf("sort by column %d                   %9.2f ms\n", c, b - a);
    }
    printf("sort, mean of five columns         %9.2f ms\n", sortTotal / 5);
    Pump();

    const int kFrames = 60;
    double worst = 0, total = 0;
    for (int i = 0; i < kFrames; ++i)
    {
        // Odd frames scroll by a page and even ones by a line, before the clock starts, so the
        // scroll message itself is not in the figure.
        list.SendMessage(WM_VSCROLL, i % 2 ? SB_PAGEDOWN : SB_LINEDOWN, 0);
        double a = Now();
        // RDW_UPDATENOW paints before the call returns, and GdiFlush sends off batched drawing, so
        // both end up between the two readings.
        list.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
        ::GdiFlush();
        double b = Now();
        total += b - a;
        if (b - a > worst)
            worst = b - a;
    }
    printf("repaint one screen (%d rows)       %9.2f ms mean, %.2f ms worst (%d frames)\n",
           list.GetCountPerPage(FALSE), total / kFrames, worst, kFrames);
    list.DestroyWindow();
    host.DestroyWindow();
    return 0;
}
