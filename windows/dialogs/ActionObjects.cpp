/*
 * Implements the action that opens the tile picker, which it creates once, shows again on later
 * runs and destroys together with itself.
 */
#include "windows/dialogs/ActionObjects.h"

#include "core/text/Log.h"
#include "res/resource.h"
#include "table/TilePicker.h"

CActionObjectK1::CActionObjectK1(CWnd* owner) : CActionObjectPlain(owner, 1, 7), m_pPicker(NULL)
{
}

CActionObjectK1::~CActionObjectK1()
{
    if (m_pPicker)
    {
        if (m_pPicker->GetSafeHwnd())
            m_pPicker->DestroyWindow();
        delete m_pPicker;
        m_pPicker = NULL;
    }
}

int CActionObjectK1::Run(int x, int y)
{
    if (!m_pPicker)
    {
        m_pPicker = new CTilePickerDlg(this, NULL);
        if (!m_pPicker->Create(IDD_TILE_PICKER, NULL))
            g_Log.Log("【CActionObjectK1::Run】the tile picker cannot be created");
    }
    Notify(ACTION_OPENED);
    m_pPicker->Show(SW_SHOW, x, y);
    // The picker is modeless, so this is its result as it stands when Show returns.
    return m_pPicker->GetResult();
}
