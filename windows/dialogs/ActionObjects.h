// The action objects of the table dialogs (base in table/ActionObject.h): seven small kinds
// that differ by kind and id. Only the tile-picker action (CActionObjectK1) does anything: its
// Run opens the tile picker, made on first use and kept until the action is destroyed. GUI
// thread.
#pragma once

#include "table/ActionObject.h"

class CTilePickerDlg;

// An action that does nothing of its own beyond its kind and id.
class CActionObjectPlain : public CActionObject
{
public:
    virtual void Reserved4(int, int) {}

protected:
    CActionObjectPlain(CWnd* owner, int kind, int id) : CActionObject(owner, kind, id) {}
};

class CActionObjectK1 : public CActionObjectPlain
{
public:
    explicit CActionObjectK1(CWnd* owner);
    ~CActionObjectK1() override;
    // Makes the picker (modeless, no parent) on first use, tells the owner it opens
    // (WM_ACTION_NOTIFY, ACTION_OPENED) and shows it at (x, y); the picker's current result.
    int Run(int x, int y) override;
    CTilePickerDlg* GetPicker() const { return m_pPicker; }

private:
    CTilePickerDlg* m_pPicker;
};

#define PEXA_PLAIN_ACTION(name, kind, id)                                                          \
    class name : public CActionObjectPlain                                                         \
    {                                                                                              \
    public:                                                                                        \
        explicit name(CWnd* owner) : CActionObjectPlain(owner, kind, id) {}                        \
    };
PEXA_PLAIN_ACTION(CActionObjectK3, 3, 12)
PEXA_PLAIN_ACTION(CActionObjectK4, 4, 10)
PEXA_PLAIN_ACTION(CActionObjectK5, 5, 11)
PEXA_PLAIN_ACTION(CActionObjectK6, 6, 13)
PEXA_PLAIN_ACTION(CActionObjectK7, 7, 14)
PEXA_PLAIN_ACTION(CActionObjectK8, 8, 9)
#undef PEXA_PLAIN_ACTION
