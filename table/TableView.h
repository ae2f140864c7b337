// CTableView: the table's drawing surface and the program's one animation table.
//
// A CBackBuffer whose three layers it fills (background: the skinned table, the game's static
// parts, the rule pane and the title line; middle: every player's tiles and the table centre,
// the meld choices and the hint panel; animation: each entry drawn by its owner), and at the
// same time the CAnimTable whose lock is the program's animation lock.
//
// Life: a member of the frame; the frame's create handler calls Create (Init starts the 31 ms
// animation thread on the view's own table; a thread that cannot start fails the creation
// with a log line), its paint handler Present, its destroy handler Destroy.
// Threads: the drawing operations and Flip run on the animation thread under the table lock;
// Flip asks the frame for its seat refresh, which the frame only posts.
#pragma once

#include "table/AnimTable.h"
#include "table/BackBuffer.h"

class CGameTheme;
class ITableGame;

class CTableView : public CBackBuffer, public CAnimTable
{
public:
    CTableView();
    ~CTableView() override;

    bool Init(const AnimEngineParams* params) override;
    void OnBufferSize(int w, int h) override { CBackBuffer::OnBufferSize(w, h); }
    void GetRect(RECT* rect) override;
    void Flip() override;
    void DrawBackground(HDC hdc, const RECT* view, const RECT* clip) override;
    void DrawMiddle(HDC hdc, const RECT* view, const RECT* clip) override;
    void DrawAnimItem(HDC hdc, const RECT* view, AnimEntry* entry) override;

    // Paints the skinned table (panes and the table's pictures) within the view rectangle.
    void PaintTable(HDC hdc, const RECT* view);

    void* GetOwner() const { return m_pOwner; }
    // 1 while the application is active; 0 lays the inactive overlay over each frame.
    volatile LONG m_nOverlayOff;

protected:
    void PaintRulePane(HDC hdc, CGameTheme* theme, ITableGame* game);
    void PaintTitle(HDC hdc, CGameTheme* theme, ITableGame* game);

    void* m_pOwner;
};
