/*
 * Checks that process arguments converted to ANSI stay whole when the code page is UTF-8. The code
 * page is fixed when a process starts, so the test copies a helper program, gives the copy a new
 * manifest and runs it with four texts. The child prints its code page and the bytes of its
 * arguments in hex, which are compared with a conversion made here.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "std/conv/zttextops.h"
#include "support/child_run.h"

namespace {

// Makes the process's ANSI code page UTF-8 when it starts.
const char kUtf8Manifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly manifestVersion=\"1.0\" xmlns=\"urn:schemas-microsoft-com:asm.v1\">\n"
    "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
    "    <windowsSettings>\n"
    "      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>\n"
    "    </windowsSettings>\n"
    "  </application>\n"
    "</assembly>\n";

// A copy of the child whose manifest asks for the UTF-8 code page.
class Utf8Child {
public:
    // Every early return leaves m_bReady false, so the test must ask IsReady before it runs the
    // copy. An older copy of the same name is overwritten.
    Utf8Child() : m_wstrPath(testsupport::OwnFolder() + L"procfacts_child_utf8.exe") {
        const std::wstring wstrSource = testsupport::OwnFolder() + L"procfacts_child.exe";
        if (!CopyFileW(wstrSource.c_str(), m_wstrPath.c_str(), FALSE))
            return;
        HANDLE hUpdate = BeginUpdateResourceW(m_wstrPath.c_str(), FALSE);
        if (!hUpdate)
            return;
        // Resource id 1 is where Windows looks for the manifest of an executable. The size leaves
        // out the literal's terminating null, which is not part of the XML.
        const BOOL bAdded = UpdateResourceW(hUpdate, RT_MANIFEST, MAKEINTRESOURCEW(1),
                                            MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                            const_cast<char*>(kUtf8Manifest), sizeof(kUtf8Manifest) - 1);
        // The second argument discards the update when adding failed. The call is made in both
        // cases because it also releases the handle.
        m_bReady = EndUpdateResourceW(hUpdate, !bAdded) && bAdded;
    }
    ~Utf8Child() { DeleteFileW(m_wstrPath.c_str()); }
    // Two objects with the same path would both delete the file, so copying is ruled out.
    Utf8Child(const Utf8Child&) = delete;
    Utf8Child& operator=(const Utf8Child&) = delete;

    bool IsReady() const { return m_bReady; }
    const std::wstring& GetPath() const { return m_wstrPath; }

private:
    std::wstring m_wstrPath;
    bool m_bReady = false;
};

std::wstring Utf8Hex(const std::wstring& wstrText) {
    // The first call only measures. Because the length is passed explicitly, no terminator is
    // counted: the euro sign gives 3 bytes, E2 82 AC.
    const int nBytes =
        WideCharToMultiByte(CP_UTF8, 0, wstrText.c_str(), static_cast<int>(wstrText.size()), nullptr, 0, nullptr, nullptr);
    std::string strBytes(static_cast<size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wstrText.c_str(), static_cast<int>(wstrText.size()), strBytes.data(), nBytes,
                        nullptr, nullptr);
    return ZTSTD_Bin2HexW(strBytes.data(), strBytes.size());
}

}  // namespace

// With a UTF-8 code page a character can take three or four bytes: the ANSI
// copies of the process arguments must still be whole, also past the holder's
// inline room.
TEST(AnsiFromWide, WholeTextsUnderAUtf8CodePage) {
    const Utf8Child child;
    ASSERT_TRUE(child.IsReady()) << "could not give the child its manifest";
    // Byte and character counts differ: the first text is 3 characters in 9 bytes, the second 3
    // UTF-16 units in 4 + 1 = 5 bytes. Room reckoned in characters would cut them.
    const std::wstring texts[] = {
        L"\u65e5\u672c\u8a9e",
        L"\U0001F600x",
        std::wstring(50, L'\u20ac'),   // 150 bytes: on the heap
        std::wstring(200, L'\u00e9'),  // 400 bytes
    };
    std::wstring wstrArgs = L"ansi";
    for (const std::wstring& wstrText : texts)
        wstrArgs += L" " + wstrText;
    const testsupport::ChildResult result = testsupport::RunChild(child.GetPath(), wstrArgs);
    ASSERT_EQ(0u, result.dwExitCode);
    ASSERT_EQ(5u, result.vecLines.size());
    if (result.vecLines[0] != L"acp=65001")
        GTEST_SKIP() << "the system did not take the UTF-8 code page: " << result.vecLines[0];
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::to_wstring(i + 2) + L"=" + Utf8Hex(texts[i]), result.vecLines[i + 1]) << i;
}
