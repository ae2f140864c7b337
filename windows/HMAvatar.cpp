/*
 * Places the platform's avatar control in a window and turns C++ calls into calls on its dispatch
 * interface. Create makes the control from its class id; after that each numbered method sends its
 * arguments under the dispatch id in its name and returns the control's 32-bit answer. No state is
 * kept here, so the control has to exist before a method is called. The five methods at the end
 * share one helper, while the others carry their own parameter lists.
 */
#include "windows/HMAvatar.h"

// {52488CA7-CEF1-4094-9D2F-04B49CA3C0C9}
const CLSID CLSID_AvatarControl = {
    0x52488ca7, 0xcef1, 0x4094, {0x9d, 0x2f, 0x04, 0xb4, 0x9c, 0xa3, 0xc0, 0xc9}};

IMPLEMENT_DYNCREATE(CHMAvatar, CWnd)

BOOL CHMAvatar::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext*)
{
    // The class name and the create context are ignored: the class id alone decides what is
    // created.
    return CreateControl(CLSID_AvatarControl, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

long CHMAvatar::Method1(short* value)
{
    // This string describes the variable arguments, which the compiler cannot check, so its types
    // and their order must match the values passed.
    static const BYTE params[] = VTS_PI2;
    long result = 0;
    InvokeHelper(1, DISPATCH_METHOD, VT_I4, &result, params, value);
    return result;
}

long CHMAvatar::Method8(long* block, long size)
{
    // The size is in bytes, not in longs: the host passes 116 for its block.
    static const BYTE params[] = VTS_PI4 VTS_I4;
    long result = 0;
    InvokeHelper(8, DISPATCH_METHOD, VT_I4, &result, params, block, size);
    return result;
}

long CHMAvatar::Method10(short x, short y, short width, short height, long* picture)
{
    static const BYTE params[] = VTS_I2 VTS_I2 VTS_I2 VTS_I2 VTS_PI4;
    long result = 0;
    // Shorts become int in a variable argument list anyway; VTS_I2 still marks them as 16-bit
    // values.
    InvokeHelper(10, DISPATCH_METHOD, VT_I4, &result, params, static_cast<int>(x),
                 static_cast<int>(y), static_cast<int>(width), static_cast<int>(height), picture);
    return result;
}

long CHMAvatar::Method12(long value)
{
    static const BYTE params[] = VTS_I4;
    long result = 0;
    InvokeHelper(12, DISPATCH_METHOD, VT_I4, &result, params, value);
    return result;
}

long CHMAvatar::Method14(long value)
{
    static const BYTE params[] = VTS_I4;
    long result = 0;
    InvokeHelper(14, DISPATCH_METHOD, VT_I4, &result, params, value);
    return result;
}

long CHMAvatar::Method20(long value)
{
    static const BYTE params[] = VTS_I4;
    long result = 0;
    InvokeHelper(20, DISPATCH_METHOD, VT_I4, &result, params, value);
    return result;
}

long CHMAvatar::Method23(long dc, long x, long y, long offsetX, long offsetY, long width,
                         long height, long a, long b)
{
    // One VTS_I4 for each of the nine longs; dc is among them, so the caller narrows the handle
    // first.
    static const BYTE params[] = VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4;
    long result = 0;
    InvokeHelper(23, DISPATCH_METHOD, VT_I4, &result, params, dc, x, y, offsetX, offsetY, width,
                 height, a, b);
    return result;
}

long CHMAvatar::Method24(long dc, long x, long y, long offsetX, long offsetY, long width,
                         long height, long a, long b)
{
    static const BYTE params[] = VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_I4;
    long result = 0;
    InvokeHelper(24, DISPATCH_METHOD, VT_I4, &result, params, dc, x, y, offsetX, offsetY, width,
                 height, a, b);
    return result;
}

namespace
{
// The result starts at 0, so 0 comes back when the control stores no answer.
long CallWithLong(CHMAvatar* control, DISPID id, long value)
{
    static const BYTE params[] = VTS_I4;
    long result = 0;
    control->InvokeHelper(id, DISPATCH_METHOD, VT_I4, &result, params, value);
    return result;
}
} // namespace

long CHMAvatar::Method18(long value)
{
    return CallWithLong(this, 18, value);
}

long CHMAvatar::Method19(long value)
{
    return CallWithLong(this, 19, value);
}

long CHMAvatar::Method38(long value)
{
    return CallWithLong(this, 38, value);
}

long CHMAvatar::Method39(long value)
{
    return CallWithLong(this, 39, value);
}

long CHMAvatar::Method40(long value)
{
    return CallWithLong(this, 40, value);
}
