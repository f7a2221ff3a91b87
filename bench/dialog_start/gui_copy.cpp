/*
 * Prepares the programs a benchmark starts: it turns a console executable into a GUI one by
 * changing a single header field, and gives programs folders of their own under a temporary root.
 * The constructor of GuiCopy reads the source whole into memory, finds the field, patches it there
 * and writes the result to the new path, so the source file is never modified. ProgramFolders
 * makes its root first, and Make adds folders below it. The folder for a copy has to exist before
 * GuiCopy or Copy writes into it, as neither creates one.
 */
#include "bench/dialog_start/gui_copy.h"

#include "tests/driver/driver_error.h"
#include "tests/driver/temp_folder.h"
#include "tests/driver/unique.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace bench {

namespace {

std::vector<char> ReadAll(const std::wstring& path) {
    agentdrv::UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null, so the wrapper gives that
    // value up before the throw unwinds it.
    if (file.Get() == INVALID_HANDLE_VALUE) {
        file.Release();
        agentdrv::ThrowLastError("CreateFileW (read)");
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) agentdrv::ThrowLastError("GetFileSizeEx");
    std::vector<char> bytes(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())
        agentdrv::ThrowLastError("ReadFile");
    return bytes;
}

void WriteAll(const std::wstring& path, const std::vector<char>& bytes) {
    // CREATE_ALWAYS truncates an existing file, so a longer old copy leaves no tail behind the new
    // bytes.
    agentdrv::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        file.Release();
        agentdrv::ThrowLastError("CreateFileW (write)");
    }
    DWORD written = 0;
    if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        agentdrv::ThrowLastError("WriteFile");
}

// Offset of the optional header's Subsystem field of a PE32 image.
size_t SubsystemOffset(const std::vector<char>& image) {
    IMAGE_DOS_HEADER dos;
    if (image.size() < sizeof dos) agentdrv::ThrowWin32("not a PE image", ERROR_BAD_EXE_FORMAT);
    std::memcpy(&dos, image.data(), sizeof dos);
    const size_t nt = static_cast<size_t>(dos.e_lfanew);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || nt + sizeof(IMAGE_NT_HEADERS32) > image.size())
        agentdrv::ThrowWin32("not a PE image", ERROR_BAD_EXE_FORMAT);
    IMAGE_NT_HEADERS32 headers;
    std::memcpy(&headers, image.data() + nt, sizeof headers);
    if (headers.Signature != IMAGE_NT_SIGNATURE || headers.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        agentdrv::ThrowWin32("not a PE32 image", ERROR_BAD_EXE_FORMAT);
    // For example, with e_lfanew 128 the optional header starts at 128 + 4 + 20 = 152, and
    // Subsystem, 68 bytes into it, is at 220.
    return nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + offsetof(IMAGE_OPTIONAL_HEADER32, Subsystem);
}

}  // namespace

GuiCopy::GuiCopy(const std::wstring& consoleExe, const std::wstring& copyPath) : m_path(copyPath) {
    std::vector<char> image = ReadAll(consoleExe);
    const WORD gui = IMAGE_SUBSYSTEM_WINDOWS_GUI;
    // A source that is not PE32 throws here, before the target file is touched.
    std::memcpy(image.data() + SubsystemOffset(image), &gui, sizeof gui);
    WriteAll(m_path, image);
}

GuiCopy::~GuiCopy() {
    // A copy left behind is harmless; the next run overwrites it.
    DeleteFileW(m_path.c_str());
}

ProgramFolders::ProgramFolders() : m_root(agentdrv::NewTempFolder(L"bench_dialog_start_")) {}

// What cannot be removed (a program still closing) is left for the system's clean-up.
ProgramFolders::~ProgramFolders() { agentdrv::RemoveTree(m_root); }

std::wstring ProgramFolders::Make(const wchar_t* name) {
    std::wstring folder = m_root + name + L"\\";
    // An existing folder counts as a failure too, so each name works once per object.
    if (!CreateDirectoryW(folder.c_str(), nullptr)) agentdrv::ThrowLastError("CreateDirectoryW");
    return folder;
}

void ProgramFolders::Copy(const std::wstring& from, const std::wstring& to) {
    // FALSE lets the copy replace a file already at the target.
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) agentdrv::ThrowLastError("CopyFileW");
}

}  // namespace bench
