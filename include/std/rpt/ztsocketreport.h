// Sending one report to the collector: what the socket reporter does before
// it hands the report on.
#pragma once

#include <windows.h>

#include <string>

namespace ZTGSR {

// Where reports go: host name or numeric address and service name or port,
// in the ANSI code page. An empty address sends nothing.
struct SocketTarget {
    std::string strAddress;
    std::string strPort;
};

// The settings "target_address" and "target_port" of section "VMQ".
SocketTarget ReadSocketTarget();

// Traces the target, and unless the address is empty connects, sends the
// report's line and closes the connection. Never raises: every failure is
// traced.
void SendReport(const SocketTarget& target, const wchar_t* szwText, int nId, const wchar_t* szwInstance,
                int nSeverity) noexcept;

}  // namespace ZTGSR
