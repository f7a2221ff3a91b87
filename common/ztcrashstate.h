// Process-wide facts and switches of the crash handling, set by the process
// start-up and shut-down.
#pragma once

#include <cstdint>

namespace ZTDUMPER {

// The dump worker runs only while this is set (after the dump preparation).
void SetDumperReady(bool bReady);
bool IsDumperReady();
// Nothing is dumped while this is clear; initially set.
void SetDumpingEnabled(bool bEnabled);
bool IsDumpingEnabled();
// Asks the dump tool for a message box and shows the fatal-error boxes;
// initially set.
void SetDumpMessageBox(bool bShow);
bool IsDumpMessageBox();

// Event source and event id of the crash event; null / 0 until set.
void SetProductName(const wchar_t* szwProductName);
const wchar_t* GetProductName();
void SetCrashEventId(uint32_t nEventId);
uint32_t GetCrashEventId();

}  // namespace ZTDUMPER
