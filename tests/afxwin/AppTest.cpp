// The application object: profile functions in HKCU, the message-box seam, idle handling.
#include <gtest/gtest.h>

#include "WinTestSupport.h"

using namespace wintest;

namespace
{

// Restores the profile settings of the application object after a test.
class ProfileTest : public ::testing::Test
{
protected:
    // Parks the program's own strings and clears the members first, so that SetRegistryKey does
    // not free them. The profile name it leaves behind is freed and replaced by a fixed one.
    void SetUp() override
    {
        app = AfxGetApp();
        ASSERT_NE(nullptr, app);
        savedKey = app->m_pszRegistryKey;
        savedProfile = app->m_pszProfileName;
        app->m_pszRegistryKey = nullptr;
        app->m_pszProfileName = nullptr;
        app->SetRegistryKey("PexaAfxWinTest");
        free(const_cast<char*>(app->m_pszProfileName));
        // Allocated with _strdup because TearDown and the test release this member with free; a
        // literal here would break them.
        app->m_pszProfileName = _strdup("Profile1");
    }
    // RegDeleteKey refuses a key that still has subkeys, so the sections go first, then the
    // profiles, then the key itself. The test's strings are freed before the saved pointers
    // return.
    void TearDown() override
    {
        ::RegDeleteKey(HKEY_CURRENT_USER, "Software\\PexaAfxWinTest\\Profile1\\Sec");
        ::RegDeleteKey(HKEY_CURRENT_USER, "Software\\PexaAfxWinTest\\Profile1");
        ::RegDeleteKey(HKEY_CURRENT_USER, "Software\\PexaAfxWinTest\\Profile2\\Sec");
        ::RegDeleteKey(HKEY_CURRENT_USER, "Software\\PexaAfxWinTest\\Profile2");
        ::RegDeleteKey(HKEY_CURRENT_USER, "Software\\PexaAfxWinTest");
        free(const_cast<char*>(app->m_pszRegistryKey));
        free(const_cast<char*>(app->m_pszProfileName));
        app->m_pszRegistryKey = savedKey;
        app->m_pszProfileName = savedProfile;
    }
    CWinApp* app = nullptr;
    // The pointers themselves, not copies: the strings stay allocated while the test uses its own.
    LPCTSTR savedKey = nullptr;
    LPCTSTR savedProfile = nullptr;
};

TEST_F(ProfileTest, ValuesRoundTripThroughHkcuUnderKeyAndProfile)
{
    EXPECT_EQ(7u, app->GetProfileInt("Sec", "Missing", 7));
    EXPECT_STREQ("dflt", (LPCTSTR)app->GetProfileString("Sec", "Missing", "dflt"));
    EXPECT_TRUE(app->WriteProfileInt("Sec", "Int", -5));
    EXPECT_TRUE(app->WriteProfileString("Sec", "Str", "\xe9\xba\xbb\xe5\xb0\x86 ok"));
    // Has a zero first and bytes above 0x7F, so storing it as text would cut or change it.
    BYTE data[] = {0, 1, 0xFE, 0x5C, 0xFF};
    EXPECT_TRUE(app->WriteProfileBinary("Sec", "Bin", data, sizeof(data)));

    // The value is stored as 32 bits without a sign, so -5 comes back as 4294967291 and the caller
    // converts it.
    EXPECT_EQ(static_cast<UINT>(-5), app->GetProfileInt("Sec", "Int", 0));
    EXPECT_STREQ("\xe9\xba\xbb\xe5\xb0\x86 ok", (LPCTSTR)app->GetProfileString("Sec", "Str"));
    LPBYTE got = nullptr;
    UINT n = 0;
    ASSERT_TRUE(app->GetProfileBinary("Sec", "Bin", &got, &n));
    ASSERT_EQ(sizeof(data), n);
    EXPECT_EQ(0, memcmp(data, got, n));
    // The buffer is allocated by the call with new[] and belongs to the caller.
    delete[] got;

    // The values live at HKCU\Software\<key>\<profile>\<section>.
    HKEY hKey;
    ASSERT_EQ(ERROR_SUCCESS,
              ::RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\PexaAfxWinTest\\Profile1\\Sec", 0,
                             KEY_READ, &hKey));
    DWORD value = 0, type = 0, size = sizeof(value);
    // Read with the plain registry functions, so that an error made alike in writing and reading
    // cannot hide.
    EXPECT_EQ(ERROR_SUCCESS,
              ::RegQueryValueEx(hKey, "Int", NULL, &type, reinterpret_cast<LPBYTE>(&value), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(static_cast<DWORD>(-5), value);
    ::RegCloseKey(hKey);

    // A wrong type reads as missing; a value or section can be removed.
    EXPECT_EQ(3u, app->GetProfileInt("Sec", "Str", 3));
    EXPECT_FALSE(app->GetProfileBinary("Sec", "Int", &got, &n));
    // got still held the address deleted above, so a null here proves that the failed call reset
    // it.
    EXPECT_EQ(nullptr, got);
    // NULL as the value deletes the entry, and the next read falls back to its default.
    EXPECT_TRUE(app->WriteProfileString("Sec", "Str", NULL));
    EXPECT_STREQ("gone", (LPCTSTR)app->GetProfileString("Sec", "Str", "gone"));

    // An empty section name means the profile's own key.
    EXPECT_TRUE(app->WriteProfileInt("", "KeyValue1", 1234567));
    EXPECT_EQ(1234567u, app->GetProfileInt("", "KeyValue1", 0));
    ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\PexaAfxWinTest\\Profile1",
                                            0, KEY_READ, &hKey));
    // The size is both input and output and was overwritten by the earlier query, so it is set
    // again.
    size = sizeof(value);
    EXPECT_EQ(ERROR_SUCCESS, ::RegQueryValueEx(hKey, "KeyValue1", NULL, &type,
                                               reinterpret_cast<LPBYTE>(&value), &size));
    EXPECT_EQ(1234567u, value);
    ::RegCloseKey(hKey);

    // Callers swap the profile name to read another profile.
    free(const_cast<char*>(app->m_pszProfileName));
    app->m_pszProfileName = _strdup("Profile2");
    // Profile2 has no such value yet, so the default 0 comes back instead of the -5 kept under
    // Profile1.
    EXPECT_EQ(0u, app->GetProfileInt("Sec", "Int", 0));
    EXPECT_TRUE(app->WriteProfileInt("Sec", "Int", 2));
    free(const_cast<char*>(app->m_pszProfileName));
    app->m_pszProfileName = _strdup("Profile1");
    // Still -5: writing 2 under the other profile did not touch this one.
    EXPECT_EQ(static_cast<UINT>(-5), app->GetProfileInt("Sec", "Int", 0));
}

TEST(MessageBoxSeam, EveryBoxGoesThroughTheHook)
{
    // The log and the answer are shared by the tests, so entries left by an earlier one would
    // shift the indexes below.
    Boxes().clear();
    NextBoxAnswer() = IDNO;
    CHostWnd host;
    ASSERT_TRUE(host.CreateHost());
    EXPECT_EQ(IDNO, AfxMessageBox("plain", MB_YESNO | MB_ICONQUESTION));
    // IDNO is not a button of an OK/Cancel box. Getting it back shows that the answer comes from
    // the hook and that no real box was opened.
    EXPECT_EQ(IDNO, host.MessageBox("from window", "title", MB_OKCANCEL));
    EXPECT_EQ(IDNO, AfxMessageBox(65000u)); // no such string: an empty text
    EXPECT_EQ(IDNO, AfxMessageBox(300u, MB_OK));
    ASSERT_EQ(4u, Boxes().size());
    EXPECT_EQ("plain", Boxes()[0].text);
    // No caption was given, so the application's name is used.
    EXPECT_EQ("test_afxwin", Boxes()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), Boxes()[0].type);
    EXPECT_EQ(host.m_hWnd, Boxes()[1].owner);
    EXPECT_EQ("title", Boxes()[1].caption);
    EXPECT_EQ("", Boxes()[2].text);
    EXPECT_EQ("prompt from the string table", Boxes()[3].text);
    // Puts an OK answer back for tests that run later.
    NextBoxAnswer() = IDOK;
    host.DestroyWindow();
}

TEST(App, StartUpNamesTheApplicationFromItsTitleString)
{
    CWinApp* app = AfxGetApp();
    LPCTSTR savedName = app->m_pszAppName;
    LPCTSTR savedProfile = app->m_pszProfileName;
    // Cleared so that start-up has to work out both names itself, and so that the saved strings
    // are not released.
    app->m_pszAppName = nullptr;
    app->m_pszProfileName = nullptr;
    // A writable array, as the parameter is a non-const char pointer.
    char cmdLine[] = "";
    ASSERT_TRUE(AfxWinInit(::GetModuleHandle(NULL), NULL, cmdLine, SW_SHOW));
    EXPECT_STREQ("AfxTitle", app->m_pszAppName);
    EXPECT_STREQ("AfxTitle", AfxGetAppName());
    EXPECT_STREQ("test_afxwin", app->m_pszExeName);
    // Without a registry key the profile is an ini file named after the program.
    std::string ini = app->m_pszProfileName;
    // The last 16 characters are the backslash, the 11 letters of the program name and the 4 of
    // the extension. The folder before them depends on where the test runs.
    EXPECT_EQ("\\test_afxwin.INI", ini.substr(ini.size() - 16));
    // The two names made during start-up belong to this test. They are freed before the saved ones
    // return, as later tests expect the old application name.
    free(const_cast<char*>(app->m_pszAppName));
    free(const_cast<char*>(app->m_pszProfileName));
    app->m_pszAppName = savedName;
    app->m_pszProfileName = savedProfile;
}

TEST(App, ApplicationObjectAndRegisteredClasses)
{
    CWinApp* app = AfxGetApp();
    ASSERT_NE(nullptr, app);
    EXPECT_EQ(app, AfxGetThread());
    EXPECT_STREQ("test_afxwin", AfxGetAppName());
    // The same class parameters give the same class; the name stays valid.
    LPCTSTR a = AfxRegisterWndClass(CS_HREDRAW, NULL, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    LPCTSTR b = AfxRegisterWndClass(CS_HREDRAW, NULL, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    LPCTSTR c = AfxRegisterWndClass(CS_VREDRAW);
    ASSERT_NE(nullptr, a);
    // Compares the pointers, not the text: the second call must return the very same stored name.
    // The check after it compares text, since a different style must give a different name.
    EXPECT_EQ(a, b);
    EXPECT_STRNE(a, c);
    WNDCLASS wc;
    ASSERT_TRUE(::GetClassInfo(AfxGetInstanceHandle(), a, &wc));
    // Windows of such a class deliver their messages to the library's own procedure, from where
    // they reach the message maps.
    EXPECT_TRUE(wc.lpfnWndProc == AfxWndProc);
    EXPECT_EQ(static_cast<UINT>(CS_HREDRAW), wc.style);
}

class CMainFrame : public CFrameWnd
{
public:
    // Static, so the test can reset it before a frame exists and read it without the object.
    static int commands;
    afx_msg void OnCmd() { ++commands; }

protected:
    DECLARE_MESSAGE_MAP()
};
int CMainFrame::commands = 0;

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_COMMAND(500, OnCmd)
END_MESSAGE_MAP()

TEST(App, FrameRoutesCommandsAndItsAcceleratorsTranslateKeys)
{
    CMainFrame::commands = 0;
    auto* frame = new CMainFrame; // frames delete themselves
    ASSERT_TRUE(frame->Create(NULL, "frame", WS_OVERLAPPEDWINDOW));
    // Ctrl+K as a virtual key, sending the command id that the map above handles.
    ACCEL accel = {FVIRTKEY | FCONTROL, 'K', 500};
    frame->m_hAccelTable = ::CreateAcceleratorTable(&accel, 1);
    ::SetFocus(frame->m_hWnd);
    // Built by hand and handed straight to the filter, so nothing depends on the message queue or
    // on real key strokes.
    MSG msg = {frame->m_hWnd, WM_KEYDOWN, 'K', 0};
    BYTE keys[256];
    ::GetKeyboardState(keys);
    struct
    {
        bool ctrl;
        bool taken;
        // A running total, not the count of one row: the plain K adds nothing and Ctrl+K adds one.
        int commands;
    } cases[] = {{false, false, 0}, {true, true, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ctrl);
        // The high bit of an entry marks the key as down. Accelerators look at this state for
        // Ctrl, as the message carries just the K.
        keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
        ::SetKeyboardState(keys);
        EXPECT_EQ(c.taken, AfxPreTranslateMessage(&msg) != FALSE);
        EXPECT_EQ(c.commands, CMainFrame::commands);
    }
    // Lets go of Ctrl again, since the state belongs to the thread and would affect later tests.
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    // Menu commands reach the frame's map.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(500, 0), 0);
    // One from the accelerator and one from the menu command.
    EXPECT_EQ(2, CMainFrame::commands);
    ::DestroyAcceleratorTable(frame->m_hAccelTable);
    // The frame must not keep a handle to the destroyed table while it goes down.
    frame->m_hAccelTable = NULL;
    frame->DestroyWindow(); // deletes the object
}

class CCountedFrame : public CFrameWnd
{
public:
    // Static because it is read after the frame has deleted itself.
    static int deleted;
    ~CCountedFrame() override { ++deleted; }
};
int CCountedFrame::deleted = 0;

TEST(App, ClosingTheMainWindowEndsTheMessageLoop)
{
    CWinApp* app = AfxGetApp();
    CCountedFrame::deleted = 0;
    auto* frame = new CCountedFrame;
    ASSERT_TRUE(frame->Create(NULL, "main", WS_OVERLAPPEDWINDOW));
    app->m_pMainWnd = frame;
    EXPECT_EQ(frame, AfxGetMainWnd());
    // Posted, not sent, so the close is handled inside Run and the loop has to end by itself.
    frame->PostMessage(WM_CLOSE);
    frame->PostMessage(WM_NULL);
    EXPECT_EQ(0, app->Run()); // the loop ran until the main window went
    EXPECT_EQ(nullptr, app->m_pMainWnd);
    // Exactly one deletion: the frame frees itself when its window goes, and nobody else may
    // delete it.
    EXPECT_EQ(1, CCountedFrame::deleted);
}

// A start-up failure asks the application to end with a failure code; the main window then
// goes away before the loop takes the quit (a connection closed meanwhile, say), which asks
// for 0. The program must still end with the failure's code, and the next loop with its own.
TEST(App, AFailuresExitCodeOutlivesTheMainWindowsEnd)
{
    CWinApp* app = AfxGetApp();
    auto* frame = new CCountedFrame;
    ASSERT_TRUE(frame->Create(NULL, "main", WS_OVERLAPPEDWINDOW));
    app->m_pMainWnd = frame;
    frame->PostMessage(WM_CLOSE); // waits in the queue ahead of the quit
    // A quit request is taken from the queue after the posted messages, so the close above is
    // handled first and the window's own request for 0 comes on top of this 1.
    AfxPostQuitMessage(1);
    EXPECT_EQ(1, app->Run());
    EXPECT_EQ(nullptr, app->m_pMainWnd);

    auto* next = new CCountedFrame;
    ASSERT_TRUE(next->Create(NULL, "main", WS_OVERLAPPEDWINDOW));
    app->m_pMainWnd = next;
    next->PostMessage(WM_CLOSE);
    // The 1 from the first run must not be remembered; this close ends the loop with 0.
    EXPECT_EQ(0, app->Run());
}

} // namespace
