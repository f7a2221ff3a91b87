#include "rovik/ombrel/ombrelapp.h"

#include <new>

#include "common/ztappinit.h"
#include "rovik/ombrel/globals.h"

namespace {

// Keeps the current folder (and anything else not wanted) out of the DLL
// search path. Looked up by name: older systems lack these functions.
void RestrictDllSearchPath() noexcept
{
    HMODULE hKernel = ::GetModuleHandleW(L"kernel32.dll");
    if (!hKernel) return;
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    using SetDllDirectoryWFn = BOOL(WINAPI*)(LPCWSTR);
    // The casts go through void (*)() so that the compiler accepts the change of signature.
    if (auto pSetDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
            reinterpret_cast<void (*)()>(::GetProcAddress(hKernel, "SetDefaultDllDirectories"))))
        pSetDefault(0xE00);  // application folder, user folders, system folder
    if (auto pSetDllDirectory = reinterpret_cast<SetDllDirectoryWFn>(
            reinterpret_cast<void (*)()>(::GetProcAddress(hKernel, "SetDllDirectoryW"))))
        pSetDllDirectory(L"");
    // A failure leaves the search path as the system set it; nothing exists yet
    // that could report it.
}

}  // namespace

BEGIN_MESSAGE_MAP(COmbrelApp, CWinApp)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

COmbrelApp::COmbrelApp() : CWinApp(nullptr)
{
    RestrictDllSearchPath();
}

COmbrelApp::~COmbrelApp()
{
    StopFramework();
}

int COmbrelApp::ExitInstance()
{
    int nExitCode = CWinApp::ExitInstance();
    if (m_bUseStoredAnswer) nExitCode = g_nStoredAnswer;
    StopFramework();
    return nExitCode;
}

void COmbrelApp::TakeOutcome(const RequestOutcome& outcome)
{
    switch (outcome.kind) {
    case RequestOutcome::Kind::Answer:
        g_nStoredAnswer = outcome.nCode;
        m_bUseStoredAnswer = true;
        break;
    case RequestOutcome::Kind::QuitCode:
        m_nQuitCode = outcome.nCode;  // what CWinApp::ExitInstance hands on
        break;
    case RequestOutcome::Kind::None:
        break;
    }
}

void COmbrelApp::StartFramework()
{
    StopFramework();
    // The token's constructor is the framework's start-up; without memory for
    // the token nothing is started.
    m_pAppToken = new (std::nothrow) ZTSTD_AppToken;
}

void COmbrelApp::StopFramework()
{
    // Cleared first, so the shut-down runs once.
    ZTSTD_AppToken* pToken = m_pAppToken;
    m_pAppToken = nullptr;
    ZTSTD_AppDeinitialize(pToken);
}
