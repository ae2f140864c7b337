// A list control of five columns in a spy parent that records every notification it gets and
// can answer chosen codes with a value (to veto or take over).
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "OdTestSupport.h"
#include "odctrl/list/ODListCtrl.h"

namespace odlist
{
struct Note
{
    int code;
    int row;
    int column;
    UINT_PTR value1;
    UINT_PTR value2;
};

class CSpyParent : public odtest::CHostWnd
{
public:
    std::vector<Note> notes;
    std::map<int, LRESULT> answers;
    // Rows whose ODLVN_ITEMCHANGING is refused.
    std::vector<int> vetoRows;
    std::string lastEndText;

    // Hosts sit in the screen's lower right corner, away from where the other window tests of
    // a parallel run put theirs (their pixel probes read the screen).
    BOOL CreateHost(int cx, int cy)
    {
        if (!odtest::CHostWnd::CreateHost(cx, cy))
            return FALSE;
        SetWindowPos(NULL, 1270 - cx, 1014 - cy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return TRUE;
    }
    std::vector<int> Codes() const
    {
        std::vector<int> out;
        for (const Note& n : notes)
            out.push_back(n.code);
        return out;
    }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
        int code = static_cast<int>(hdr->code);
        if (code > ODLVN_DRAWEXTRA || code < ODLVN_KILLFOCUS || code == ODLVN_GETDISPINFO ||
            code == ODLVN_DRAWCELL || code == ODLVN_DRAWEXTRA)
        {
            *pResult = 0;
            return TRUE;
        }
        Note n = {code, -2, -1, 0};
        if (code == ODLVN_BEGINEDIT || code == ODLVN_ENDEDIT || code == ODLVN_EDITBUTTON)
        {
            const ODLVEDITNOTIFY* e = reinterpret_cast<const ODLVEDITNOTIFY*>(lParam);
            n.row = e->row;
            n.column = e->column;
            n.value1 = e->ch;
            if (code == ODLVN_ENDEDIT && e->text)
                lastEndText = e->text;
        }
        else
        {
            const ODLVNOTIFY* l = reinterpret_cast<const ODLVNOTIFY*>(lParam);
            n.row = l->row;
            n.column = l->column;
            n.value1 = l->value1;
            n.value2 = l->value2;
            if (code == ODLVN_COLUMNCLICK)
                n.column = static_cast<int>(l->key);
        }
        notes.push_back(n);
        LRESULT answer = 0;
        auto it = answers.find(code);
        if (it != answers.end())
            answer = it->second;
        if (code == ODLVN_ITEMCHANGING)
            for (int r : vetoRows)
                if (r == n.row)
                    answer = 1;
        *pResult = answer;
        return TRUE;
    }
};

// A list whose Shift and Ctrl are set by the test (posted key messages carry no key state).
class CTestList : public CODListCtrl
{
public:
    bool shift = false, ctrl = false;
    BOOL IsKeyDown(int vk) const override
    {
        return (vk == VK_SHIFT && shift) || (vk == VK_CONTROL && ctrl);
    }
    using CODListCtrl::m_rcRows;
    using CODListCtrl::m_rcTopRow;
};

// A bitmap of w x h in one colour (the caller deletes it).
inline HBITMAP SolidBitmap(int w, int h, COLORREF colour)
{
    HDC screen = ::GetDC(NULL);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    RECT r = {0, 0, w, h};
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(NULL, screen);
    return bmp;
}

struct ListFixture : public ::testing::Test
{
    CSpyParent parent;
    CTestList list;

    static constexpr int kRows = 10000;

    void SetUp() override { odtest::InitSkin(0); }
    void TearDown() override
    {
        if (list.m_hWnd)
            list.DestroyWindow();
        if (parent.m_hWnd)
            parent.DestroyWindow();
        odtest::Pump();
    }

    void Create(DWORD listStyle, int cx = 420, int cy = 400)
    {
        ASSERT_TRUE(parent.CreateHost(cx + 20, cy + 20));
        RECT r = {10, 10, 10 + cx, 10 + cy};
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | listStyle, r, &parent, 77));
    }
    void AddColumns(int count = 5, int width = 110)
    {
        static const char* const kTitles[] = {"编号", "名字", "分数", "勾选", "分组"};
        for (int c = 0; c < count; ++c)
        {
            ODLVCOLUMN col = {HDF_STRING | HDF_LEFT, width, 20, 0, -1, kTitles[c % 5]};
            ASSERT_EQ(c, list.InsertColumn(c, &col));
            ASSERT_GE(list.ShowColumn(c, c), 0);
        }
    }
    // Five columns: a unique id, a GBK or ASCII name from a small set, a number as text,
    // a check value without text, and a group key with many equal values.
    void Fill(int rows)
    {
        static const char* const kNames[] = {"张三", "李四", "王五", "abc",  "Zed",   "赵六",
                                             "钱七", "孙八", "周九", "吴十", "apple", "阿"};
        list.SetRedraw(FALSE);
        for (int i = 0; i < rows; ++i)
        {
            char id[16];
            sprintf(id, "R%05d", i);
            ASSERT_EQ(i, list.InsertItem(id));
            list.SetItemText(i, 1, kNames[(i * 7) % 12]);
            char score[16];
            sprintf(score, "%03d", (i * 37) % 1000);
            list.SetItemText(i, 2, score);
            list.SetItemCheck(i, 3, (i * 5) % 3);
            list.SetItemText(i, 4, (i % 4) < 2 ? "甲" : "乙");
            list.SetItemData(i, static_cast<UINT_PTR>(i));
        }
        list.SetRedraw(TRUE);
        odtest::Pump();
    }
    // Middle of a display row's cell in a visible column (client coordinates).
    POINT CellPoint(int display, int visible)
    {
        RECT r = {};
        EXPECT_TRUE(list.GetCellRect(display, visible, &r, 0));
        POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        return p;
    }
    void Click(int display, int visible = 0, WPARAM keys = 0)
    {
        POINT p = CellPoint(display, visible);
        odtest::PostMouse(&list, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON | keys);
        odtest::PostMouse(&list, WM_LBUTTONUP, p.x, p.y, keys);
        odtest::Pump();
    }
    void Key(UINT vk, bool shift = false, bool ctrl = false)
    {
        list.shift = shift;
        list.ctrl = ctrl;
        list.PostMessage(WM_KEYDOWN, vk, 1);
        odtest::Pump();
        list.shift = list.ctrl = false;
    }
    std::vector<int> Selected()
    {
        std::vector<int> rows(list.GetItemCount());
        int n = list.GetSelectedRows(rows.data(), static_cast<int>(rows.size()));
        rows.resize(n);
        return rows;
    }
    std::vector<std::string> ColumnInOrder(int column, int count)
    {
        std::vector<std::string> out;
        for (int d = 0; d < count; ++d)
            out.push_back(static_cast<const char*>(list.GetItemText(list.DisplayToRow(d), column)));
        return out;
    }
};
} // namespace odlist
