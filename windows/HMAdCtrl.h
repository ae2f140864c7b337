// CHMAdCtrl: the host of the platform's advertising control (the file "RIDaRido.rar" in the
// platform's shared folder), and BuildAdRequest, which turns the server's advertising record
// (message 0x205) into a request with local pages.
//
// Page names from the server are single file names inside the advertisement's folder under
// "Advert" of the shared folder: a name with a separator, a drive colon or ".." is refused
// (logged) and the slot's default page takes its place, as for a missing file. Names become
// addresses percent-encoded. Method 9 may be called from a worker thread: the call is then
// queued and made on the control's thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <mutex>
#include <string>

#include "afxwin.h"
#include "core/data/HMModuleVersion.h"

// The advertising control's class id.
extern const CLSID CLSID_AdControl;

#pragma pack(push, 1)
struct AdRequest
{
    uint32_t slot;     // body offset 0
    uint32_t id;       // body offset 4: the advertisement's folder number
    uint16_t value8Hi; // high half of body offset 8
    uint16_t value8Lo; // low half of body offset 8
    uint16_t showMode; // 1-4
    uint16_t seconds;  // duration
    uint16_t width;    // of a pop-up
    uint16_t height;
    char text[4][256]; // addresses 1 and 2, the page (3), text 4; zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(AdRequest) == 1044, "AdRequest is 1044 bytes");
static_assert(offsetof(AdRequest, text) == 20, "the texts start at byte 20");

// Largest advertising record kept (header and body).
const size_t AD_RECORD_MAX = 4132;

// record: the message as received (8-byte header, then the body), size: the bytes available.
// name and secondName replace "%1" and "%2" when both are given; replacement (or NULL) stands
// in for missing pages. NULL for no record or a record too short for its fixed fields. The
// caller frees the request with delete.
AdRequest* BuildAdRequest(const void* record, size_t size, const char* name, const char* secondName,
                          const char* replacement);
// "file://" + folder + "\" + the slot's default page, cut to the 256-byte field.
void GetDefaultAdPage(uint32_t slot, char* out, const char* folder);

class CHMAdCtrl : public CWnd
{
    DECLARE_DYNCREATE(CHMAdCtrl)
public:
    CHMAdCtrl();
    ~CHMAdCtrl() override;

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL) override;

    // Shows a page. Nothing while the host has no control window.
    void Method9(long id, LPCSTR text1, LPCSTR text2, LPCSTR text3, long a, long b);

    // Navigation to an address: 0 for an empty one. A usable control is sent the address
    // (method 13) and, with show, asked to show it (method 9); 1. Otherwise, with show, the
    // local page of the same name ending ".htm" is shown when it exists; 0.
    int Navigate(const char* address, BOOL show);
    // Shows an advertising record's request on a host (nothing without a host or when it may
    // not show): a page of a small slot with method 9, a pop-up of a large slot by its show
    // mode (methods 10, 11, 12). The list form shows it on every host whose slot (method 2)
    // is the record's.
    static void ShowRequest(const void* record, size_t size, const char* name,
                            const char* secondName, CHMAdCtrl* host);
    static void ShowRequestOnList(CHMAdCtrl* const* hosts, int count, const void* record,
                                  size_t size, const char* name, const char* secondName);
    // The exchange with the control: a code of the day (method 7), the control's answer to
    // the tick count (method 8) checked against it; when it matches, the record's ninth
    // 32-bit word (0 without one) goes to method 5 and number to method 3, and the answer is
    // 1; otherwise 0.
    int Exchange(const void* record, size_t size, long number);

    BOOL IsUsable() const { return m_bUsable != 0; }
    // Ready: a request was made and the control is new enough.
    BOOL IsReady() const { return m_nRequested != 0 && m_bUsable != 0; }
    BOOL MayShow() const { return m_nRequested != 0 ? m_bUsable != 0 : TRUE; }

protected:
    afx_msg LRESULT OnQueuedCall(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    struct Call
    {
        long id;
        std::string text1, text2, text3;
        long a, b;
    };
    void Invoke9(const Call& call);
    // A control window whose methods can be called.
    BOOL HasControl() const;

    BYTE m_bUsable;
    int m_nRequested;
    std::mutex m_lock;
    std::deque<Call> m_queue;
};
