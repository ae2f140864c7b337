// CHMAvatar: the platform's avatar control placed with the control container, and its typed
// dispatch interface (one method call per operation; results are not used by the table).
#pragma once

#include "afxwin.h"

// The avatar control's class id.
extern const CLSID CLSID_AvatarControl;

class CHMAvatar : public CWnd
{
    DECLARE_DYNCREATE(CHMAvatar)
public:
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL) override;

    long Method1(short* value);
    long Method8(long* block, long size);
    long Method10(short x, short y, short width, short height, long* picture);
    long Method12(long value);
    long Method14(long value);
    long Method20(long value);
    long Method23(long dc, long x, long y, long offsetX, long offsetY, long width, long height,
                  long a, long b);
    // Not called by the table: the drawing on a raw device context and the methods the host
    // forwards.
    long Method24(long dc, long x, long y, long offsetX, long offsetY, long width, long height,
                  long a, long b);
    long Method18(long value);
    long Method19(long value);
    long Method38(long value);
    long Method39(long value);
    long Method40(long value);
};
