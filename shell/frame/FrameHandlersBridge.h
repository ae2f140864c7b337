// Calls from the server-message handlers into frame operations that other parts of the frame
// provide (auto-play, score animations, the chat list, mouse routing, the hovered tile). Each
// call reaches the operation when the frame has it and does nothing otherwise, so that the
// handlers build while those parts are assembled.
#pragma once

#include "net/MessageHeader.h"

namespace frame_bridge
{

template <class F> auto AutoPlayStep(F* f, int) -> decltype(f->AutoPlayStep(), void())
{
    f->AutoPlayStep();
}
template <class F> void AutoPlayStep(F*, long)
{
}

template <class F>
auto ShowScoreAnims(F* f, MessageHeader* m, int) -> decltype(f->ShowScoreAnims(m), void())
{
    f->ShowScoreAnims(m);
}
template <class F> void ShowScoreAnims(F*, MessageHeader*, long)
{
}

template <class F> auto UpdateChatScores(F* f, int) -> decltype(f->UpdateChatScores(), void())
{
    f->UpdateChatScores();
}
template <class F> void UpdateChatScores(F*, long)
{
}

template <class F> auto UpdateChatNames(F* f, int) -> decltype(f->UpdateChatNames(), void())
{
    f->UpdateChatNames();
}
template <class F> void UpdateChatNames(F*, long)
{
}

// Mouse input to the table switched off for every event.
template <class F> auto MouseOff(F* f, int) -> decltype(f->SetMouseHandler(nullptr, 255u), void())
{
    f->SetMouseHandler(nullptr, 255u);
}
template <class F> void MouseOff(F*, long)
{
}

template <class F> auto ForgetHoveredTile(F* f, int) -> decltype(f->m_pHoverTile = nullptr, void())
{
    f->m_pHoverTile = nullptr;
}
template <class F> void ForgetHoveredTile(F*, long)
{
}

} // namespace frame_bridge
