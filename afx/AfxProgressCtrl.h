// CProgressCtrl: the common-control progress bar.
#pragma once
#include "afxwin.h"

class CProgressCtrl : public CWnd
{
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() {}
    ~CProgressCtrl() override;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Both limits travel in one LPARAM, 16 bits each: 0 and 100 become 0x00640000. SetRange32
    // takes wider limits.
    void SetRange(short nLower, short nUpper)
    {
        ::SendMessage(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper));
    }
    void SetRange32(int nLower, int nUpper)
    {
        ::SendMessage(m_hWnd, PBM_SETRANGE32, nLower, nUpper);
    }
    void GetRange(int& nLower, int& nUpper) const
    {
        // The message's return value carries just one limit (TRUE picks the lower), so both are
        // read from this structure.
        PBRANGE r = {0, 0};
        ::SendMessage(m_hWnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
        nLower = r.iLow;
        nUpper = r.iHigh;
    }
    int GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, PBM_GETPOS, 0, 0)); }
    // Returns the position before the change, as OffsetPos and StepIt do.
    int SetPos(int nPos) { return static_cast<int>(::SendMessage(m_hWnd, PBM_SETPOS, nPos, 0)); }
    int OffsetPos(int nPos)
    {
        return static_cast<int>(::SendMessage(m_hWnd, PBM_DELTAPOS, nPos, 0));
    }
    int SetStep(int nStep)
    {
        return static_cast<int>(::SendMessage(m_hWnd, PBM_SETSTEP, nStep, 0));
    }
    // Advances by the SetStep increment; passing the upper limit starts the bar over from the
    // lower one.
    int StepIt() { return static_cast<int>(::SendMessage(m_hWnd, PBM_STEPIT, 0, 0)); }
};
