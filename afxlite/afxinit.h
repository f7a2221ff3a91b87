// Process-wide preparations that the dialogs need before the first one is made.
#pragma once

// The dialogs host no ActiveX controls; kept so the start-up reads as it should.
void AfxEnableControlContainer() noexcept;

// Loads the rich-edit library (RichEdit20W) for the rest of the process and
// registers the list-view classes; false when either fails (a dialog that uses
// the missing class then cannot be created).
bool AfxInitRichEdit() noexcept;
