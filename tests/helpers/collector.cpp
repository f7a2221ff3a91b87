// A collector for the socket-reporter tests, in a process of its own so that
// the test process starts no Winsock itself. Listens on 127.0.0.1 on a port
// it picks, writes the port to the port file, and appends what each
// connection brought to the output file once that connection has ended.
//   collector <mode> <output file> <port file> [seconds to live]
// Modes: normal; slowaccept (backlog 1, filled by two connections of its
// own, never accepting: further connects stall); slowread (small reads with
// pauses); noread (accepts, never reads); absent (picks a port, closes it and
// ends: connects to it are refused).
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex g_outputLock;
HANDLE g_hOutput = INVALID_HANDLE_VALUE;
std::string g_strMode;

int Fail(const char* szWhat) {
    std::fprintf(stderr, "collector: %s failed: %d\n", szWhat, WSAGetLastError());
    return 2;
}

void Append(const std::string& strData) {
    std::lock_guard<std::mutex> lock(g_outputLock);
    DWORD dwWritten = 0;
    WriteFile(g_hOutput, strData.data(), static_cast<DWORD>(strData.size()), &dwWritten, nullptr);
}

void Serve(SOCKET s) {
    std::string strData;
    std::vector<char> buffer(g_strMode == "slowread" ? 32 * 1024 : 64 * 1024);
    for (;;) {
        const int n = recv(s, buffer.data(), static_cast<int>(buffer.size()), 0);
        if (n <= 0)
            break;
        strData.append(buffer.data(), static_cast<size_t>(n));
        if (g_strMode == "slowread")
            Sleep(1);
    }
    closesocket(s);
    if (!strData.empty())
        Append(strData);
}

bool WritePortFile(const char* szPath, int nPort) {
    const std::string strTemp = std::string(szPath) + ".tmp";
    FILE* f = std::fopen(strTemp.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "%d\n", nPort);
    std::fclose(f);
    return MoveFileExA(strTemp.c_str(), szPath, MOVEFILE_REPLACE_EXISTING) != FALSE;
}

sockaddr_in Loopback(int nPort) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(nPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: collector <mode> <output file> <port file> [seconds]\n");
        return 2;
    }
    g_strMode = argv[1];
    const DWORD dwLifeMs = (argc > 4 ? static_cast<DWORD>(std::atoi(argv[4])) : 120) * 1000;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 2;

    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET)
        return Fail("socket");
    if (g_strMode == "noread") {
        int nSize = 8 * 1024;  // accepted sockets take it over: the sender meets a full window soon
        setsockopt(listener, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&nSize), sizeof(nSize));
    }
    sockaddr_in address = Loopback(0);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return Fail("bind");
    int nLength = sizeof(address);
    if (getsockname(listener, reinterpret_cast<sockaddr*>(&address), &nLength) != 0)
        return Fail("getsockname");
    const int nPort = ntohs(address.sin_port);

    if (g_strMode == "absent") {
        closesocket(listener);
        return WritePortFile(argv[3], nPort) ? 0 : 2;
    }
    const bool bSlowAccept = g_strMode == "slowaccept";
    if (listen(listener, bSlowAccept ? 1 : SOMAXCONN) != 0)
        return Fail("listen");

    g_hOutput = CreateFileA(argv[2], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_hOutput == INVALID_HANDLE_VALUE)
        return 2;

    if (bSlowAccept) {
        // Two connections fill the backlog; they are never accepted. The
        // port is told only once both are through.
        for (int i = 0; i < 2; ++i) {
            SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            sockaddr_in self = Loopback(nPort);
            u_long nNonBlocking = 1;
            ioctlsocket(s, FIONBIO, &nNonBlocking);
            connect(s, reinterpret_cast<sockaddr*>(&self), sizeof(self));
            fd_set writable;
            FD_ZERO(&writable);
            FD_SET(s, &writable);
            timeval tv = {10, 0};
            if (select(0, nullptr, &writable, nullptr, &tv) != 1)
                return Fail("filling the backlog");
        }
        if (!WritePortFile(argv[3], nPort))
            return 2;
        Sleep(dwLifeMs);
        return 0;
    }
    if (!WritePortFile(argv[3], nPort))
        return 2;

    // Ends on its own after its life, should the test that started it not.
    std::thread([dwLifeMs] {
        Sleep(dwLifeMs);
        ExitProcess(0);
    }).detach();
    std::vector<SOCKET> held;
    for (;;) {
        SOCKET s = accept(listener, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            return Fail("accept");
        if (g_strMode == "noread")
            held.push_back(s);
        else
            std::thread(Serve, s).detach();
    }
}
