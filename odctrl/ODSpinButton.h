// CODSpinButton: skins an up-down control by covering its two halves with two owner-draw
// buttons. A click on either button is replayed to the up-down control underneath, which
// keeps all the work (position, range, acceleration, buddy, notifications); position changes
// are clamped and filtered here.
#pragma once
#include "afx/AfxTabSpin.h"
#include "ODButton.h"

class CODSpinButton : public CSpinButtonCtrl
{
    DECLARE_DYNAMIC(CODSpinButton)
public:
    enum
    {
        IdFirst = 100,
        IdSecond = 101
    };
    CODSpinButton();
    ~CODSpinButton() override;

    virtual void Init();
    BOOL SetActive(BOOL active);
    BOOL IsActive() const { return m_bActive; }
    CODButton* GetButton(int index);
    int GetLower() const { return m_nLower; }
    int GetUpper() const { return m_nUpper; }
    int GetCurrentPos() const { return m_nPos; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Halves(RECT* first, RECT* second);
    void PlaceButtons();

    CODButton m_buttons[2];
    HWND m_hBuddy;
    BOOL m_bActive;
    int m_nPos;
    int m_nLower;
    int m_nUpper;
};
