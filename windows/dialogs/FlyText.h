// CFlyTextStatic: short notices that rise over a host window and fade out. Each text is drawn
// in a rounded box, half transparent at first, moving from 70 % to 20 % of the host's client
// height. Up to ten run at once; further texts wait in a queue of ten and start one after
// another, each when the one before has risen clear of the start place. The host calls Draw
// after painting its own content. GUI thread.
#pragma once

#include "afxwin.h"

const UINT FLYTEXT_TIMER = 13528;

class CFlyTextItem
{
public:
    CFlyTextItem();
    ~CFlyTextItem();

    // FALSE for an empty text, no host, an invalid host, or a text box that cannot be made.
    // Heights in percent (0: 20 end, 70 start), centre in pixels (0: the host's middle),
    // duration in ms (0: 3000).
    BOOL Start(LPCSTR text, HWND host, int endPercent, int startPercent, int centreX,
               int durationMs, HFONT font, COLORREF textColour, COLORREF boxColour);
    // One timer step; FALSE when the item was not running. *repaint gets the rectangle to
    // repaint.
    BOOL Step(RECT* repaint);
    void Draw(HDC dc);
    BOOL IsIdle() const { return m_bIdle; }
    // Idle, or risen by more than its height plus a fifth of it.
    BOOL IsClear() const;
    const RECT& GetRect() const { return m_rcCurrent; }
    int GetSteps() const { return m_nSteps; }
    int GetCounter() const { return m_nCounter; }
    BYTE GetAlpha() const;

private:
    void Release();

    char m_szText[256];
    BOOL m_bIdle;
    HWND m_hHost;
    HFONT m_hFont;
    HPEN m_hPen;
    HBRUSH m_hBrush;
    COLORREF m_crText, m_crBox;
    HDC m_hMemDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOldBitmap;
    RECT m_rcStart, m_rcCurrent, m_rcPrevious, m_rcRepaint;
    int m_nSteps, m_nCounter;
    double m_dRise, m_dFade;
};

class CFlyTextStatic : public CStatic
{
public:
    CFlyTextStatic();
    ~CFlyTextStatic() override;

    BOOL AddText(LPCSTR text);
    BOOL AddTextId(UINT stringId);
    void SetPlacement(int startPercent, int endPercent, int centreX);
    void SetTextFont(CFont* font);
    void SetBoxColor(COLORREF colour);
    void SetDuration(int ms);
    BOOL IsBusy() const;
    void Draw(CDC* dc);
    void DrawTo(HDC dc);
    // The item of a ring slot (0-9), for the host and the tests.
    const CFlyTextItem& GetItem(int i) const { return m_items[i % 10]; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Pump();
    BOOL StartNext(LPCSTR text);
    void OnTick();

    CFlyTextItem m_items[10];
    int m_nNext;
    int m_nLast; // ring index of the item started last, -1 before any
    char m_queue[10][256];
    int m_nWrite, m_nRead;
    int m_nStart, m_nEnd, m_nCentre, m_nDuration;
    COLORREF m_crText, m_crBox;
    HFONT m_hFont;
};

// Installs the overlay as what the network layer's fly texts go to.
void InstallFlyTextHook();
