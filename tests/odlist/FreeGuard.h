// A guard against a second delete of one object: while armed, the memory given to operator
// delete is remembered and kept (not freed), so that a second delete of the same object is
// counted instead of corrupting the heap or running a destructor on memory used again. The
// program's operator new and delete are replaced for this (FreeGuard.cpp).
#pragma once

namespace freeguard
{
// Starts counting (and forgets what was counted before).
void Arm();
// Stops; answers the second deletes seen while armed.
int Disarm();
} // namespace freeguard
