/*
 * Starts a copy of the crash child in a temporary folder and collects what it leaves there. The
 * constructor fills the folder, Run starts the child, drains its output through a pipe and waits
 * for its exit code, and Dumps and Events read the folder afresh at each call. The folder is the
 * shared state: files of several runs on one object add up, while the output lines and elapsed
 * time are those of the last completed run. Results must be read before the object goes, as its
 * destructor removes the folder.
 */
#include "unit/startup/crash_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <optional>

#include "std/base/ztunique.h"
#include "tests/driver/child_process.h"
#include "tests/driver/temp_folder.h"

namespace crash_test {

std::wstring BinFolder() {
    wchar_t szwPath[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, szwPath, MAX_PATH);
    std::wstring wstrPath(szwPath);
    return wstrPath.substr(0, wstrPath.find_last_of(L"\\/") + 1);
}

CrashRun::CrashRun(const std::wstring& wstrExeName, bool bWithTool) {
    m_wstrFolder = agentdrv::NewTempFolder(L"ombrel-crash-");
    m_wstrExe = m_wstrFolder + wstrExeName;
    EXPECT_TRUE(CopyFileW((BinFolder() + L"crash_child.exe").c_str(), m_wstrExe.c_str(), FALSE)) << GetLastError();
    if (bWithTool)
        EXPECT_TRUE(CopyFileW((BinFolder() + L"ztdumper.exe").c_str(), (m_wstrFolder + L"ztdumper.exe").c_str(),
                              FALSE))
            << GetLastError();
}

CrashRun::~CrashRun() { agentdrv::RemoveTree(m_wstrFolder); }

DWORD CrashRun::Run(const std::wstring& wstrMode, const std::wstring& wstrExtra,
                    const std::map<std::wstring, std::wstring>& environment, const std::wstring& wstrCurrentDir,
                    DWORD dwTimeoutMs) {
    agentdrv::StartOptions options;
    // The event path is quoted because a temporary folder may contain blanks. Mode and extra text
    // go in as they are, so a caller must quote the extra arguments itself.
    options.arguments = wstrMode + L" " + agentdrv::QuoteArgument(m_wstrFolder + L"events.txt");
    if (!wstrExtra.empty())
        options.arguments += L" " + wstrExtra;
    options.environment = environment;
    options.currentDirectory = wstrCurrentDir;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    ZTSTD::UniqueHandle read, write;
    if (!CreatePipe(read.Out(), write.Out(), &sa, 0)) {
        ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
        return 0xFFFFFFFF;
    }
    // The security attributes made both ends inheritable; the child needs only the writing one.
    SetHandleInformation(read.Get(), HANDLE_FLAG_INHERIT, 0);
    options.standardOutput = write.Get();
    std::optional<agentdrv::ChildProcess> child;
    try {
        child.emplace(m_wstrExe, options);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    // Only the child keeps the writing end: the reads end when it does.
    write.Reset();
    std::string strOut;
    char buf[4096];
    DWORD dwRead = 0;
    // Drained before the wait: a child that fills the pipe would block in its write and never end.
    while (child && ReadFile(read.Get(), buf, sizeof(buf), &dwRead, nullptr) && dwRead > 0)
        strOut.append(buf, dwRead);
    if (!child)
        return 0xFFFFFFFF;
    const std::optional<DWORD> exitCode = child->Wait(dwTimeoutMs);
    m_dwElapsedMs = child->ElapsedMs();
    m_vecOutput.clear();
    size_t nPos = 0;
    // Only text closed by a newline becomes a line, so "a\nb" yields just "a". Bytes are widened
    // one by one, which suits plain ASCII output.
    for (size_t nEnd; (nEnd = strOut.find('\n', nPos)) != std::string::npos; nPos = nEnd + 1)
        m_vecOutput.emplace_back(strOut.begin() + static_cast<std::ptrdiff_t>(nPos),
                                 strOut.begin() + static_cast<std::ptrdiff_t>(nEnd));
    // A child still running is killed when its holder goes.
    return exitCode.value_or(0xFFFFFFFE);
}

std::vector<Dump> CrashRun::Dumps() const {
    std::vector<Dump> vecDumps;
    WIN32_FIND_DATAW folder;
    // The wildcard also finds folders with an instance suffix, such as ~dumps_A. No match is a
    // valid result, an empty list.
    ZTSTD::UniqueFind folders(FindFirstFileW((m_wstrFolder + L"~dumps*").c_str(), &folder));
    if (!folders)
        return vecDumps;
    do {
        const std::wstring wstrSub = m_wstrFolder + folder.cFileName + L"\\";
        WIN32_FIND_DATAW file;
        ZTSTD::UniqueFind files(FindFirstFileW((wstrSub + L"*.dmp").c_str(), &file));
        // In a do-while loop continue goes to the condition, so the search still moves on to the
        // next folder.
        if (!files)
            continue;
        do {
            Dump dump{folder.cFileName, file.cFileName, {}, agentdrv::ReadLfLines(wstrSub + file.cFileName + L".args")};
            ZTSTD::UniqueFileHandle dumpFile(CreateFileW((wstrSub + file.cFileName).c_str(), GENERIC_READ,
                                                         FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            // A dump that cannot be opened is still listed, with an empty head, so the count stays
            // right. A file shorter than four bytes gives a shorter head.
            if (dumpFile) {
                char szHead[4] = {};
                DWORD dwRead = 0;
                ReadFile(dumpFile.Get(), szHead, 4, &dwRead, nullptr);
                dump.strHead.assign(szHead, dwRead);
            }
            vecDumps.push_back(dump);
        } while (FindNextFileW(files.Get(), &file));
    } while (FindNextFileW(folders.Get(), &folder));
    return vecDumps;
}

std::vector<std::wstring> CrashRun::Events() const { return agentdrv::ReadLfLines(m_wstrFolder + L"events.txt"); }

}  // namespace crash_test
