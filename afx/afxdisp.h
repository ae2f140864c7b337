// Start-up of the application's ActiveX control hosting (AfxOcc.h holds the container).
#pragma once

// The application's start-up readies its thread to host ActiveX controls: OLE is started on
// it (AfxOleInitThread) before any window that holds a control is made.
void AfxEnableControlContainer();
