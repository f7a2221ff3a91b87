// The stubs that load sockets and certificate stores at their first call.
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

// The import slots themselves, as the compiler reaches them.
extern "C" void* g_testSlotHtons asm("__imp__htons@4");
// The label binds the variable to the import pointer of a 32-bit stdcall function; @20 is the size
// of its five 4-byte arguments.
extern "C" void* g_testSlotCertOpenStore asm("__imp__CertOpenStore@20");

namespace {

bool InModule(void* p, const wchar_t* szwModule) {
    HMODULE hModule = nullptr;
    // Finds the module whose memory contains p without adding a reference, so there is nothing to
    // release. A null szwModule stands for the program itself.
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(p), &hModule) &&
           hModule == GetModuleHandleW(szwModule);
}

TEST(LateImports, FirstCallLoadsTheLibraryAndPutsTheFunctionIntoItsSlot) {
    // Needs a process in which no socket function has run yet, so this test must come before the
    // other socket test.
    ASSERT_EQ(nullptr, GetModuleHandleW(L"ws2_32.dll")) << "loaded with the program";
    EXPECT_TRUE(InModule(g_testSlotHtons, nullptr));  // the stub in this program
    // The first call goes through the stub and must already give the right answer, the two bytes
    // swapped. Afterwards the slot holds the real address, and the second call goes straight
    // there.
    EXPECT_EQ(0x3412, htons(0x1234));
    ASSERT_NE(nullptr, GetModuleHandleW(L"ws2_32.dll"));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ws2_32.dll"), "htons")), g_testSlotHtons);
    EXPECT_EQ(0x3412, htons(0x1234));
}

TEST(LateImports, SocketsWorkThroughTheStubs) {
    WSADATA data{};
    ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(INVALID_SOCKET, s);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = inet_addr("127.0.0.1");
    // Port 0 lets the system choose one; getsockname then reports the port actually bound, which
    // cannot be 0.
    addr.sin_port = htons(0);
    EXPECT_EQ(0, bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
    EXPECT_EQ(0, listen(s, 1));
    int nLen = sizeof(addr);
    EXPECT_EQ(0, getsockname(s, reinterpret_cast<sockaddr*>(&addr), &nLen));
    EXPECT_NE(0, ntohs(addr.sin_port));
    EXPECT_STREQ("127.0.0.1", inet_ntoa(addr.sin_addr));
    // The value must survive the step from one stub to the next, so loading a function may not
    // disturb the thread's last error.
    WSASetLastError(10054);
    EXPECT_EQ(10054, WSAGetLastError());
    EXPECT_EQ(0, closesocket(s));
    EXPECT_EQ(0, WSACleanup());
}

TEST(LateImports, CertificateStoresWorkThroughTheStubs) {
    EXPECT_TRUE(InModule(g_testSlotCertOpenStore, nullptr));  // the stub in this program
    HCERTSTORE hStore = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
    ASSERT_NE(nullptr, hStore);
    // A new memory store is empty, so the enumeration ends at its first step.
    EXPECT_EQ(nullptr, CertEnumCertificatesInStore(hStore, nullptr));
    EXPECT_TRUE(CertCloseStore(hStore, 0));
    EXPECT_TRUE(InModule(g_testSlotCertOpenStore, L"crypt32.dll"));
}

}  // namespace
