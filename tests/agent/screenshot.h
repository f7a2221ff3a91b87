// Screenshots of the program's windows for the README: the window's place on
// the screen copied into a 24-bit BMP under build/screenshots.
#pragma once

#include <windows.h>

#include <string>

namespace agentdrv::test {

// build/screenshots\ (beside build/bin, where the tests run), created when missing.
std::wstring ScreenshotFolder();

// Copies what the screen shows where the window is into <folder><name>.bmp;
// false when nothing could be captured or written. The window should be
// top-most and painted; tests that call it run alone (_Serial).
bool SaveWindowScreenshot(HWND window, const std::wstring& name);

}  // namespace agentdrv::test
