#include "rovik/ombrel/ombrelapp.h"

#include <sstream>
#include <string>

#include "afxlite/afxinit.h"
#include "std/io/ztpath.h"
#include "rovik/ombrel/blockingdlg.h"
#include "rovik/ombrel/cmdlineopt.h"
#include "rovik/ombrel/globals.h"
#include "rovik/ombrel/messagedlg.h"
#include "rovik/ombrel/regstring.h"
#include "rovik/ombrel/request.h"
#include "rovik/ombrel/resource.h"
#include "rovik/ombrel/restartprompt.h"
#include "rovik/ombrel/restartrequest.h"
#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/errloc.h"
#include "std/hstd/zttracesettings.h"
#include "std/io/zttmppath.h"
#include "std/memory/ztguardbuf.h"
#include "std/rpt/zterrdescription.h"
#include "std/rpt/ztreport.h"
#include "std/time/ztdbgtime.h"
#include "std/trc/traceinfo.h"
#include "std/win32/ztprocargs.h"

namespace {

// The arguments go into the framework's process-argument buffers, which
// live as long as the process: the framework keeps pointing into them.
void SetupProcessArgs()
{
    // Without arguments the framework's start-up stops the process itself.
    ZTSTD_SetProcessArgsFromCommandLine(::GetCommandLineW());
}

// The mode is read the way the agent has always relied on: four bytes, type
// and result unchecked, so a missing or longer value is mode 0.
DWORD ReadRequestMode(const CRegKey& key)
{
    DWORD dwMode = 0;
    DWORD cbMode = sizeof(dwMode);
    if (key.QueryValue(ZTRVK_MSG_MODE, nullptr, &dwMode, &cbMode) != ERROR_SUCCESS)
        dwMode = 0;  // a value that did not fit may have left partial bytes
    return dwMode;
}

}  // namespace

BOOL COmbrelApp::InitInstance()
{
    AfxEnableControlContainer();
    SetupProcessArgs();
    StartFramework();
    StartTraceFile();

    ZTDBG::CDbgTimeMeasurer3 timeMeasurer(L"ombrel", "COmbrelApp::InitInstance", 4);

    // The rich-edit class must exist before any dialog is made; a dialog that
    // cannot be created then ends the run like one the user closed.
    AfxInitRichEdit();
    g_hProgramIcon = ::LoadIconW(m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME));

    CStringW strRequestId;
    if (!GetCommandLineOption(::GetCommandLineW(), L"GUIID", strRequestId)) return FALSE;
    g_strRequestId = strRequestId;

    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, GetRequestKeyPath(g_strRequestId), KEY_READ) != ERROR_SUCCESS) return FALSE;
    TakeOutcome(RunRequest(key));
    key.Close();
    return FALSE;
}

void COmbrelApp::StartTraceFile()
{
    std::wstring wstrTraceFile;
    int nLevel = 0;
    ZTSTD_GetTraceInfo(wstrTraceFile, nLevel);
    if (nLevel == 0) return;
    // The trace goes to the temporary root itself, not to a per-user folder.
    ZTSTD::CPointer<ZTSTD::ZTSTDTMP::TmpData> pTmpData = ZTSTD::ZTSTDTMP::GetTmpData();
    ZTSTD_PathAppend(pTmpData->m_wstrSysRoot, L"$ombrel.log", wstrTraceFile);
    if (ZTSTD::TraceInfo* pTracer = ZTSTD_GetProcessTracer()) pTracer->StartTraceFile(nLevel, wstrTraceFile.c_str());
}

RequestOutcome COmbrelApp::RunRequest(const CRegKey& key)
{
    switch (ReadRequestMode(key)) {
    case ZTRVK_MODE_MESSAGE: {
        const CStringW strCaption = ReadRegString(key, ZTRVK_MSG_CAPTION);
        const CStringW strText = ReadRegString(key, ZTRVK_MSG_TEXT);
        return RunMessageDialog(*this, strCaption, strText);
    }
    case ZTRVK_MODE_RESTART: {
        RestartRequest request;
        if (!ReadRestartRequest(key, request)) return RequestOutcome::None();
        return RequestOutcome::Answer(ShowRestartPrompt(request.bAsk, request.nAskPeriod, request.bForce,
                                                        request.nForceTime, request.bImmediately,
                                                        request.llStartTime));
    }
    case ZTRVK_MODE_BLOCKING:
        return RunBlockingProcessesRequest();
    default:
        return RequestOutcome::None();  // an unknown mode ends the run with exit code 0
    }
}

RequestOutcome COmbrelApp::RunBlockingProcessesRequest()
{
    try {
        return RunBlockingProcessesDialog(*this, g_strRequestId);
    } catch (...) {
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        ZTERR_TRACE_CAUGHT(5, pError, L"ombrel", "COmbrelApp::InitInstance");
        std::wostringstream description;
        description << ZTERR::ErrorDescription{pError, false};
        std::wstring wstrText;
        ZTSTD_FormatInsertsV(wstrText, L"%1. %2", {L"Could not display blocking processes info", description.str()});
        ZTSTD_REPORT(wstrText.c_str(), -1, L"ombrel", ZTSTD_RPT_WARNING);
    }
    return RequestOutcome::None();
}
