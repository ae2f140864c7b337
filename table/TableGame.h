// What the table view and the seats read of the running client game.
//
// The client game object implements it; the frame hands it out through
// IFrameServices::GetTableGame. The table view paints the game's layers through it and reads
// the rule words its panes show; the seats read the game kind, the player count and the rule
// flags. Read on the GUI thread and on the animation thread (the painters).
#pragma once

#include <windows.h>

class CMahJongObj;

class ITableGame
{
public:
    // The display-free game model: players, tiles, the set-up record (rule kind, players).
    virtual CMahJongObj* GetModel() = 0;
    // Background layer: the game's static parts (seat panels, round wind, ...).
    virtual void PaintBackground(HDC hdc) = 0;
    // Middle layer: every player's tiles and the table centre.
    virtual void PaintMiddle(HDC hdc) = 0;
    // Word of the game-rule block (message 0xB002); 0 for an index out of range.
    virtual int GetRuleWord(int index) = 0;
    // The per-chair rule word (set to 1 by the ready reply); 0 for a chair out of range.
    virtual int GetChairRuleWord(int chair) = 0;
    // The local player's chair.
    virtual int GetLocalChair() = 0;
    // Whether the play area (the control buttons) is shown.
    virtual BOOL IsPlayAreaShown() = 0;

protected:
    ~ITableGame() {}
};
