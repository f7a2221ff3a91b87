// The application object: starts the framework, runs the one dialog the
// request asks for and turns the user's answer into the exit code.
#pragma once

#include "afxlite/afxregkey.h"
#include "afxlite/afxwinapp.h"
#include "rovik/ombrel/requestoutcome.h"

struct ZTSTD_AppToken;

class COmbrelApp : public CWinApp {
public:
    COmbrelApp();
    ~COmbrelApp() override;

    // Does all the work and returns false, so the message loop never runs.
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    void StartFramework();
    void StopFramework();
    void StartTraceFile();
    RequestOutcome RunRequest(const CRegKey& key);
    RequestOutcome RunBlockingProcessesRequest();
    // The one place that sets the stored answer and the exit code.
    void TakeOutcome(const RequestOutcome& outcome);

    // Set once a dialog that stores its answer has run.
    bool m_bUseStoredAnswer = false;
    // Its construction started the framework; null while it is not started.
    ZTSTD_AppToken* m_pAppToken = nullptr;

    DECLARE_MESSAGE_MAP()
};
