// The program's entry: the one application object.
#include "afxwin.h"
#include "shell/MahJongApp.h"

CMahJongApp theApp;

IMPLEMENT_AFX_WINMAIN()
