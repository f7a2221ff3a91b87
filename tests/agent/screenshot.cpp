/*
 * Captures a window by copying the screen pixels under its rectangle, so whatever lies over the
 * window is captured too. SaveWindowScreenshot draws into an in-memory 24-bit bitmap, then writes
 * file header, info header and pixel rows in that order into the folder that ScreenshotFolder
 * supplies. Once the screen's device context is open, failures run on to the shared clean-up at
 * the end.
 */
#include "screenshot.h"

#include "tests/driver/child_process.h"
#include "tests/driver/unique.h"

#include <vector>

namespace agentdrv::test {

std::wstring ScreenshotFolder() {
    // The test programs run from build\bin.
    std::wstring folder = OwnModuleDir();
    folder.pop_back();
    folder.resize(folder.find_last_of(L'\\') + 1);
    folder += L"screenshots\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

bool SaveWindowScreenshot(HWND window, const std::wstring& name) {
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;

    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = memory ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool copied = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != FALSE;
        // GDI may batch drawing calls; the flush completes the pixels before they are read
        // straight through bits.
        GdiFlush();
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(memory, old);
    }
    // Rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and takes 304.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD imageBytes = stride * static_cast<DWORD>(height);
    bool written = false;
    if (copied && bits) {
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;  // "BM"
        file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        file.bfSize = file.bfOffBits + imageBytes;
        info.bmiHeader.biSizeImage = imageBytes;
        const std::wstring path = ScreenshotFolder() + name + L".bmp";
        HANDLE raw = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (raw != INVALID_HANDLE_VALUE) {
            UniqueHandle out(raw);
            DWORD done = 0;
            written = WriteFile(raw, &file, sizeof(file), &done, nullptr) &&
                      WriteFile(raw, &info.bmiHeader, sizeof(info.bmiHeader), &done, nullptr) &&
                      WriteFile(raw, bits, imageBytes, &done, nullptr);
        }
    }
    // bits points into the bitmap's own memory, so this has to follow the file writing.
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return written;
}

}  // namespace agentdrv::test
