// CAlphaImageButton: a windowless button drawn from one GDI+ image strip, hit-tested by the
// image's alpha channel; radio buttons are linked into groups through a list of peers.
#pragma once

#include <windows.h>

#include "afxcoll.h"

class CAlphaImageButton;
class CImagePeerArray : public CPtrArray
{
};

namespace Gdiplus
{
class GpGraphics;
}
struct AlphaImageBitmap;

BOOL AnsiToWide(const char* source, wchar_t* target, int targetSize);

class CAlphaImageButton
{
public:
    CAlphaImageButton();
    virtual ~CAlphaImageButton();

    void SetImage(LPCSTR pathOrType, int cellCount, int resourceId);
    void SetRect(const RECT* rect, HWND parent, UINT id, int layout, HWND notify);
    int Load();
    BOOL LoadFromResource(int id, LPCSTR type, void** image);
    // graphics is a GDI+ GpGraphics*.
    void Draw(void* graphics);
    BOOL OnMouse(UINT flags, int x, int y);
    BOOL OnLButtonDown(UINT flags, int x, int y);
    BOOL OnLButtonUp(UINT flags, int x, int y);
    void SetCheck(BOOL check);
    BOOL HitTest(const POINT* pt);
    BOOL IsTransparentAt(int x, int y);
    BOOL GetCheck() const { return m_bCheck; }
    void SetVisible(BOOL visible) { m_bVisible = visible; }
    void SetEnabled(BOOL enabled) { m_bEnabled = enabled; }
    void AddPeer(CAlphaImageButton* peer);
    void RemovePeer(CAlphaImageButton* peer);
    void ClearPeers() { m_peers.RemoveAll(); }
    void UnlinkAll();

private:
    friend struct AlphaImageButtonTestAccess;
    CAlphaImageButton(const CAlphaImageButton&);
    CAlphaImageButton& operator=(const CAlphaImageButton&);
    void FreeImage();
    BOOL MakeFromResource(int id, LPCSTR type, void** image, HGLOBAL* block);
    bool Inside(int x, int y);
    void Notify();

    ULONG_PTR m_token;
    int m_bRelinking;
    CImagePeerArray m_peers;
    HWND m_hParent;
    HWND m_hNotify;
    RECT m_rcButton;
    UINT m_nId;
    int m_nLayout;
    char m_szPath[260];
    int m_nResourceId;
    void* m_pImage;       // GpBitmap*
    HGLOBAL m_hImageData; // the bytes a resource image is read from
    int m_nImageWidth;
    int m_nImageHeight;
    int m_nCells;
    int m_nState;
    BOOL m_bCheck;
    BOOL m_bVisible;
    BOOL m_bEnabled;
    RECT m_rcSource;
    RECT m_rcDest;
};
