// Dialogs from templates in memory: modal runs with its own loop and ends with its result;
// modeless ones live until destroyed; the owner is disabled only while a modal one runs.
#include <gtest/gtest.h>

#include <cstring>

#include "WinTestSupport.h"

using namespace wintest;

namespace
{

// Taken from the application's private message range, so it does not clash with messages that
// dialogs use themselves.
const UINT WM_APP_END = WM_APP + 20;
const int IDC_NAME = 1100;

// Builds a DLGTEMPLATE with an OK button, a Cancel button and an edit control.
class TemplateBuilder
{
public:
    // The order is fixed by the template format: header, menu, class, title, font, then the items.
    // Nothing in the bytes names the parts, so a missing or extra word shifts all that follows.
    TemplateBuilder()
    {
        DLGTEMPLATE dt = {};
        // DS_SETFONT promises a point size and a face name after the title; without that flag
        // these words would be read as items.
        dt.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        // Must equal the number of Item calls below.
        dt.cdit = 3;
        dt.cx = 160;
        dt.cy = 80;
        Append(&dt, sizeof(dt));
        Word(0); // no menu
        Word(0); // default class
        Text("test dialog");
        Word(9);
        Text("Tahoma");
        // 0x0080 is the predefined atom for buttons and 0x0081 the one for edit controls.
        Item(IDOK, 0x0080, "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 55);
        Item(IDCANCEL, 0x0080, "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 80, 55);
        Item(IDC_NAME, 0x0081, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 10);
    }
    // Points into the buffer, so the builder has to outlive each dialog made from it.
    LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(buf_.data()); }

private:
    void Align()
    {
        // Each item must start on a 4-byte boundary counted from the start of the template. The
        // header part here ends at 62 bytes, so two zero bytes bring the first item to 64.
        while (buf_.size() % 4)
            buf_.push_back(0);
    }
    void Append(const void* p, size_t n)
    {
        const char* c = static_cast<const char*>(p);
        buf_.insert(buf_.end(), c, c + n);
    }
    void Word(WORD w) { Append(&w, sizeof(w)); }
    void Text(const char* s)
    {
        // Template text is 16 bits per character. The bytes are simply widened, which is right for
        // ASCII; going through unsigned char keeps a high byte from being sign-extended.
        for (; *s; ++s)
            Word(static_cast<WORD>(static_cast<unsigned char>(*s)));
        Word(0);
    }
    void Item(WORD id, WORD atom, const char* text, DWORD style, short x, short y)
    {
        Align();
        DLGITEMTEMPLATE it = {};
        it.style = style;
        it.x = x;
        it.y = y;
        it.cx = 60;
        it.cy = 14;
        it.id = id;
        Append(&it, sizeof(it));
        // Says that a class atom follows in place of a class name.
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0); // no creation data
    }
    std::vector<char> buf_;
};

class CTestDialog : public CDialog
{
public:
    CTestDialog() : CDialog() {}
    int endWith = 0;      // posted to itself from OnInitDialog: ends with this result
    // Takes precedence: when it is set, endWith is not looked at.
    UINT postCommand = 0; // or a WM_COMMAND id posted instead
    bool postQuit = false;
    bool initSawItems = false;
    bool ownerDisabledInside = false;
    HWND hOwner = NULL;
    int inits = 0;

    BOOL OnInitDialog() override
    {
        // The base class runs first, so the checks and the text below work on a dialog that is
        // already set up.
        CDialog::OnInitDialog();
        ++inits;
        initSawItems =
            m_hWnd != NULL && GetDlgItem(IDC_NAME) != nullptr && GetDlgItem(IDOK) != nullptr;
        // Looked at from inside, since the owner is enabled again by the time DoModal returns.
        if (hOwner != NULL)
            ownerDisabledInside = !::IsWindowEnabled(hOwner);
        SetDlgItemText(IDC_NAME, "abc");
        if (postQuit)
            ::PostQuitMessage(3);
        // Posted, so that the dialog ends from its running loop and not while it is still being
        // set up. The parameters match those of a real click, including the button's handle.
        if (postCommand != 0)
            PostMessage(WM_COMMAND, MAKEWPARAM(postCommand, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(postCommand)->GetSafeHwnd()));
        else if (endWith != 0)
            PostMessage(WM_APP_END);
        // TRUE leaves the first focus to the dialog manager.
        return TRUE;
    }
    afx_msg LRESULT OnEnd(WPARAM, LPARAM)
    {
        // Passes on the result that DoModal returns to its caller.
        EndDialog(endWith);
        return 0;
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
ON_MESSAGE(WM_APP_END, OnEnd)
END_MESSAGE_MAP()

TEST(Dialog, ModalFromMemoryTemplateEndsWithItsResult)
{
    TemplateBuilder tmpl;
    struct
    {
        int endWith;
        UINT command;
        INT_PTR expected;
    } cases[] = {
        {42, 0, 42},
        {0, IDOK, IDOK},
        {0, IDCANCEL, IDCANCEL},
    };
    CHostWnd owner;
    ASSERT_TRUE(owner.CreateHost(WS_OVERLAPPED | WS_VISIBLE));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // A new object for each row, so the counter and the flags start clean.
        CTestDialog dlg;
        dlg.endWith = c.endWith;
        dlg.postCommand = c.command;
        dlg.hOwner = owner.m_hWnd;
        ASSERT_TRUE(dlg.InitModalIndirect(tmpl.Get(), &owner));
        EXPECT_EQ(c.expected, dlg.DoModal());
        EXPECT_EQ(1, dlg.inits);
        EXPECT_TRUE(dlg.initSawItems);
        EXPECT_TRUE(dlg.ownerDisabledInside);
        EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd)); // given back
        EXPECT_EQ(NULL, dlg.m_hWnd);                  // destroyed
    }
    owner.DestroyWindow();
}

TEST(Dialog, QuitDuringAModalLoopEndsItAndReachesTheOuterLoop)
{
    TemplateBuilder tmpl;
    CTestDialog dlg;
    dlg.postQuit = true;
    ASSERT_TRUE(dlg.InitModalIndirect(tmpl.Get()));
    // A loop ended by a quit request has no result of its own, so DoModal reports -1.
    EXPECT_EQ(-1, dlg.DoModal());
    MSG msg;
    // The modal loop took the quit message and must post it again for the loop outside. Removing
    // it here also keeps it from ending a loop in a later test.
    ASSERT_TRUE(::PeekMessage(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(3u, msg.wParam);
}

TEST(Dialog, ModelessFromMemoryTemplate)
{
    TemplateBuilder tmpl;
    CTestDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(tmpl.Get()));
    EXPECT_EQ(1, dlg.inits);
    // The window handle must lead back to this very object, not to a temporary wrapper.
    EXPECT_EQ(&dlg, CWnd::FromHandlePermanent(dlg.m_hWnd));
    CString text;
    dlg.GetDlgItemText(IDC_NAME, text);
    // Set in OnInitDialog, which has therefore run before CreateIndirect returned.
    EXPECT_STREQ("abc", (LPCTSTR)text);
    // Unhandled messages reach the dialog manager: DM_GETDEFID answers with the default button.
    EXPECT_EQ(static_cast<DWORD>(IDOK), LOWORD(dlg.GetDefID()));
    // Keys in the dialog go through IsDialogMessage from the application's filter.
    HWND hEdit = dlg.GetDlgItem(IDC_NAME)->GetSafeHwnd();
    MSG msg = {hEdit, WM_KEYDOWN, VK_TAB, 0};
    EXPECT_TRUE(AfxPreTranslateMessage(&msg));
    // Kept aside because destroying the window clears the member, and the checks after it need the
    // old handle.
    HWND hDlg = dlg.m_hWnd;
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_FALSE(::IsWindow(hDlg));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hDlg));
}

// Templates in the program's resources, by number and by name; the current resource module is
// searched first and the program after it.
TEST(Dialog, TemplatesFromTheResourceModules)
{
    HINSTANCE saved = AfxGetResourceHandle();
    // The second module stands in front as one without these templates, so both dialogs have to
    // come from the program in either pass.
    HINSTANCE modules[] = {saved, ::GetModuleHandle("kernel32.dll")};
    for (HINSTANCE hRes : modules)
    {
        SCOPED_TRACE(hRes == saved ? "program" : "other module first");
        AfxSetResourceHandle(hRes);
        CTestDialog numbered;
        // Set directly because this class has no constructor that takes a template. The resource
        // must contain the OK button and the IDC_NAME control, which OnInitDialog uses.
        numbered.m_lpszTemplateName = MAKEINTRESOURCE(200);
        numbered.endWith = 7;
        EXPECT_EQ(7, numbered.DoModal());
        EXPECT_TRUE(numbered.initSawItems);
        CTestDialog named;
        ASSERT_TRUE(named.Create("NAMED_DLG"));
        CString caption;
        named.GetWindowText(caption);
        EXPECT_STREQ("named", (LPCTSTR)caption);
        named.DestroyWindow();
    }
    // The handle is global state that the other tests also read.
    AfxSetResourceHandle(saved);
}

TEST(Dialog, MissingTemplateFailsWithoutAWindow)
{
    CTestDialog dlg;
    // No template was given at all; the next case names one that does not exist. Both report -1,
    // the same value as a loop ended by a quit.
    EXPECT_EQ(-1, dlg.DoModal());
    CDialog named("NO_SUCH_DIALOG");
    EXPECT_EQ(-1, named.DoModal());
    EXPECT_FALSE(named.Create(12345));
    // A failed Create must leave no half-made window attached to the object.
    EXPECT_EQ(NULL, named.m_hWnd);
}

} // namespace
