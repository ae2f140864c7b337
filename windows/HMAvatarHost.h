// CHMAvatarHost: a small hidden window per chair that holds the platform's avatar control
// (host -> frame window -> control). The table's seat drawing asks it to paint the user's
// portrait into the table surface (DrawAvatar); the control does the painting.
#pragma once

#include "afxwin.h"
#include "windows/HMAvatar.h"

class CHMAvatarHost : public CWnd
{
public:
    CHMAvatarHost();
    ~CHMAvatarHost() override;

    // info: the user record (its text up to the first zero, at most 116 bytes, reaches the
    // control); gameId 20031 or 22032. FALSE when the parent has no window or a window cannot
    // be created.
    BOOL Create(const char* info, long gameId, CWnd* parent, int chair, int border);
    // Paints the portrait into the DC at (x, y), width x height (0: 71 x 96). Always 1.
    int DrawAvatar(CDC* dc, int x, int y, int width, int height);

    // Not called by the table.
    // Create with a border colour: a colour other than white draws a two-line frame of that
    // colour in place of the edge.
    BOOL Create(const char* info, long gameId, CWnd* parent, int chair, int border,
                COLORREF borderColour);
    // Moves the host to (x, y) in the size of the size index: -1 keeps the stored size, 0 takes
    // width x height, 1 gives 54 x 72 and 2 71 x 96 (border included), 3-12 the fixed sizes
    // 60 x 84 ... 150 x 190 plus twice the border width.
    void SetPosSize(int x, int y, int sizeIndex, int width, int height);
    // The control's set-up again with a new information text and game id.
    void ReInit(const char* info, long gameId);
    SIZE GetSize() const { return m_size; }
    // DrawAvatar on a raw device context, through the control's method 24.
    int DrawAvatar(HDC dc, int x, int y, int width, int height);
    // Forwarders to the control; 18 and 19 reach it at most once per host.
    long Method18(long value);
    long Method19(long value);
    long Method38(long value);
    long Method39(long value);
    long Method40(long value);

    // The picture offset for a picture of that size (public for the drawing's callers).
    static POINT PictureOffset(int width, int height);
    // Where the control goes inside a frame window of that inner size.
    static POINT ControlPosition(int width, int height);

    static int s_nBorder; // shared by every host; each Create sets it

    CHMAvatar& GetControl() { return m_avatar; }

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void SetUpControl(const char* info, long gameId);
    CWnd m_frame;
    CHMAvatar m_avatar;
    int m_nSizeIndex;
    SIZE m_size;
    BOOL m_bOnce;
    COLORREF m_border;
    POINT m_offset;
    DWORD m_status;
    SIZE m_picture;
};
