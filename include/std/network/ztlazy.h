// Lazy modules: facilities that are costly to start (Winsock, the HTTP
// library's global state, the DHCP client interface). The framework start
// only registers a user; the facility starts on first real use and stops
// when the last user leaves.
#pragma once

// Winsock ("ZTSOCK").
void ZTSTD_SockInitialize();
// Before the first socket use. Used without initialisation, the process
// stops; otherwise Winsock is started if it is not yet.
void ZTSTD_SockEnsureStarted();
// The last user's leave stops Winsock when it was started.
void ZTSTD_SockDeinitialize();
long ZTSTD_GetSockUserCount();
bool ZTSTD_IsSockStarted();

// The HTTP library ("CURL"): counted only; nothing in this program starts it.
void ZTSTD_CurlInitialize();
void ZTSTD_CurlDeinitialize();
long ZTSTD_GetCurlUserCount();

// The DHCP client interface ("DHCP_HLP"): registered only.
void ZTSTD_DhcpInitialize();
long ZTSTD_GetDhcpUserCount();
