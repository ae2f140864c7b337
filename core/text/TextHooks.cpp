/*
 * Keeps four replaceable function pointers in one table, empty at start, and passes each
 * forwarder's arguments unchanged to the hook in its slot.
 */
#include "core/text/TextHooks.h"

namespace
{

HMTextHookFn g_hooks[4] = {};

int Forward(int which, const char* text, char* out, int size)
{
    // No range check here: the forwarders pass constants 1 to 4, and slots count from 0.
    HMTextHookFn hook = g_hooks[which - 1];
    return hook ? hook(text, out, size) : 0;
}

} // namespace

HMTextHookFn SetTextHook(int which, HMTextHookFn hook)
{
    if (which < 1 || which > 4)
        return NULL;
    HMTextHookFn old = g_hooks[which - 1];
    g_hooks[which - 1] = hook;
    return old;
}

int ForwardTextHook1(const char* text, char* out, int size)
{
    return Forward(1, text, out, size);
}

int ForwardTextHook2(const char* text, char* out, int size)
{
    return Forward(2, text, out, size);
}

int ForwardTextHook3(const char* text, char* out, int size)
{
    return Forward(3, text, out, size);
}

int ForwardTextHook4(const char* text, char* out, int size)
{
    return Forward(4, text, out, size);
}
