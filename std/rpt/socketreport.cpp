/*
 * Sends one report to a configured TCP target and traces failures instead of passing them on.
 * ReadSocketTarget loads address and port from the settings; SendReport then runs ConnectAndSend,
 * which connects, builds the JSON line and writes it within the send bound. Each report uses its
 * own socket, closed when ConnectAndSend returns. winsock2.h comes first because it must precede
 * windows.h, which other headers may bring in.
 */
#include <winsock2.h>

#include "std/rpt/ztsocketreport.h"

#include "std/conf/ztconfigflags.h"
#include "std/conv/ztconv.h"
#include "std/err/errcatch.h"
#include "std/rpt/socketconnect.h"
#include "std/rpt/ztsocketline.h"
#include "std/trc/trace.h"

namespace {

constexpr const wchar_t* kModule = L"ZTGSR";

// A missing setting loads as an empty text, and an empty address later turns sending off.
std::string AnsiSetting(ZTSTD::ConfigFlags* pFlags, const wchar_t* szwName) {
    const std::wstring wstrValue = pFlags->LoadFlag(szwName, L"");
    return std::string(ZTSTD_AnsiFromWide(wstrValue.c_str()).Get());
}

// Past the bound the line is cut: the collector is told by a reset rather
// than a normal end, so a partial line is never mistaken for a whole one.
void ResetOnClose(SOCKET s) {
    // Linger on with zero seconds makes the later close drop unsent data and send a reset. It only
    // sets the option, so it must run while the socket is still open.
    linger abort = {1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof(abort));
}

void ConnectAndSend(const ZTGSR::SocketTarget& target, const wchar_t* szwText, int nId,
                    const wchar_t* szwInstance, int nSeverity) {
    ZTSTDTRC::Trace(1, kModule, L"[ZTGSR] SocketReporter::Report::Address is: \"%s\", Port is: %s",
                    ZTSTD_WideFromAnsi(target.strAddress.c_str()).Get(),
                    ZTSTD_WideFromAnsi(target.strPort.c_str()).Get());
    // Checked after the trace, so a report without a target still leaves a line showing the empty
    // address.
    if (target.strAddress.empty())
        return;
    ZTSTD::UniqueSocket sock = ZTGSR::Connect(target.strAddress.c_str(), target.strPort.c_str());
    if (!sock) {
        ZTSTDTRC::Trace(1, kModule, L"[ZTGSR] SocketReporter::Report::Connect() failed");
        return;
    }
    const std::string strLine = ZTGSR::BuildReportLine(szwText, nId, szwInstance, nSeverity);
    int nError = 0;
    size_t nSent = 0;
    // nSent is used only for the timeout trace; a line cut short is not resumed or sent again on a
    // new connection.
    switch (ZTGSR::SendAll(sock.Get(), strLine.data(), strLine.size(), ZTGSR::kSendBoundMs, nError, nSent)) {
        case ZTGSR::SendResult::Sent:
            break;
        case ZTGSR::SendResult::Failed:
            ZTSTDTRC::Trace(1, kModule, L"[ZTGSR] SocketReporter::Report::send() failed with code: %lu",
                            static_cast<unsigned long>(nError));
            ResetOnClose(sock.Get());
            break;
        case ZTGSR::SendResult::TimedOut:
            ZTSTDTRC::Trace(1, kModule,
                            L"[ZTGSR] SocketReporter::Report::send() timed out after %lu ms, %lu of %lu bytes sent",
                            static_cast<unsigned long>(ZTGSR::kSendBoundMs), static_cast<unsigned long>(nSent),
                            static_cast<unsigned long>(strLine.size()));
            ResetOnClose(sock.Get());
            break;
    }
}

}  // namespace

ZTGSR::SocketTarget ZTGSR::ReadSocketTarget() {
    ZTSTD::CPointer<ZTSTD::ConfigFlags> pFlags = ZTSTD_CreateCoreConfigFlags0(L"VMQ");
    SocketTarget target;
    target.strAddress = AnsiSetting(pFlags, L"target_address");
    target.strPort = AnsiSetting(pFlags, L"target_port");
    return target;
}

// Being noexcept, it must stop everything ConnectAndSend throws, such as a failed allocation or
// text conversion. SocketReporter::Report relies on this to go on to the previous reporter after a
// failed send.
void ZTGSR::SendReport(const SocketTarget& target, const wchar_t* szwText, int nId, const wchar_t* szwInstance,
                       int nSeverity) noexcept {
    try {
        ConnectAndSend(target, szwText, nId, szwInstance, nSeverity);
    } catch (...) {
        // Has to run inside the handler, where the current exception is still available. The same
        // error is then traced at level 5 and again at level 1.
        ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_CONVERT_CAUGHT());
        ZTERR_TRACE_CAUGHT(5, pError, kModule, "ZTGSR::SocketReporter::Report");
        ZTSTDTRC::Trace(1, kModule, L"[ZTGSR] SocketReporter::Report() failed:");
        ZTERR_TRACE_CAUGHT(1, pError, kModule, "ZTGSR::SocketReporter::Report");
    }
}
