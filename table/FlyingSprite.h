// CFlyingSprite: a die thrown across the table. Launched at a point with a velocity, it
// tumbles (a random face of the theme's dice strip each frame), slows down, bounces off the
// edges of the throwing area and from frame 41 on shows the value it settles on. One entry of
// the table view's animation table carries it; the sprite is that entry's callback.
// Launch runs on the GUI thread; the events and draws on the animation thread under the table
// lock.
#pragma once

#include <windows.h>

#include "table/AnimTable.h"

const int DICE_CELL = 33;
const int SPRITE_Z = 64;

class CFlyingSprite : public CAnimCallback
{
public:
    CFlyingSprite();
    virtual ~CFlyingSprite();

    // Starts a flight; returns its length in ms ("DiceIntervalTime" x "DiceLoopCount").
    int Launch(int x, int y, int vx, int vy, int face, int longFlight);
    void OnAnimEvent(int code, AnimEntry* entry) override;
    void OnAnimDraw(HDC hdc, AnimEntry* entry) override;

    // One step of the flight at the entry's frame (moves it inside the throwing area).
    void Step(AnimEntry* entry, const RECT& area);
    // The strip cell drawn for the entry (face - 1 once the face is shown, else random 0-20).
    int DrawnCell(const AnimEntry* entry);

    DWORD GetAnimId() const { return m_nAnimId; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    double GetVx() const { return m_vx; }
    double GetVy() const { return m_vy; }
    int GetFace() const { return m_nFace; }

private:
    DWORD m_nAnimId;
    int m_x;
    int m_y;
    double m_vx;
    double m_vy;
    int m_nFace;
};
