/*
 * Checks on a real rich edit window that CRichEditCtrl::GetTextRange cuts the text to the caller's
 * buffer, ends it with a NUL and writes nothing behind it.
 */
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "afxlite/afxcmn.h"
#include "afxlite/afxinit.h"

namespace {

// A rich edit of its own, destroyed with the test.
class RichEditWindow {
public:
    RichEditWindow()
    {
        // The window class must be registered before CreateWindowExW can use it.
        AfxInitRichEdit();
        m_ctrl.m_hWnd = ::CreateWindowExW(0, L"RichEdit20W", L"", WS_POPUP | ES_MULTILINE, 0, 0, 200, 100, nullptr,
                                          nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }
    ~RichEditWindow()
    {
        if (m_ctrl.m_hWnd) ::DestroyWindow(m_ctrl.m_hWnd);
    }
    // A copy would destroy the same window a second time.
    RichEditWindow(const RichEditWindow&) = delete;
    RichEditWindow& operator=(const RichEditWindow&) = delete;
    CRichEditCtrl m_ctrl;
};

TEST(CRichEditCtrlTest, TextRangeIsCutAtTheBuffer)
{
    RichEditWindow window;
    ASSERT_NE(nullptr, window.m_ctrl.GetSafeHwnd());
    std::wstring wstrText(2000, L'x');
    // The running alphabet makes a range that starts at the wrong place differ from the expected
    // text.
    for (size_t i = 0; i < wstrText.size(); ++i) wstrText[i] = static_cast<wchar_t>(L'a' + i % 26);
    window.m_ctrl.SetWindowText(wstrText.c_str());
    ASSERT_EQ(2000, window.m_ctrl.GetTextLength());

    struct Case {
        long nFirst;
        long nLast;
        size_t nExpected;  // characters before the NUL
        size_t nOffset;    // where in the text they start
    };
    // A buffer of 1024 leaves room for 1023 characters and the NUL. A last position of -1 means
    // the end of the text: from 1500 that leaves 500 of the 2000. An empty or reversed range gives
    // an empty string.
    const Case cases[] = {
        { 0, 2000, 1023, 0 },
        { 10, -1, 1023, 10 },
        { 1500, -1, 500, 1500 },
        { 5, 8, 3, 5 },
        { 8, 8, 0, 0 },
        { 9, 8, 0, 0 },
    };
    constexpr size_t kBufferChars = 1024;
    for (const Case& c : cases) {
        // The guard after the buffer shows any overrun.
        std::vector<wchar_t> vecBuffer(kBufferChars + 16, L'#');
        window.m_ctrl.GetTextRange(c.nFirst, c.nLast, vecBuffer.data(), static_cast<long>(kBufferChars));
        const std::wstring wstrGot(vecBuffer.data());
        EXPECT_EQ(wstrText.substr(c.nOffset, c.nExpected), wstrGot) << c.nFirst << ".." << c.nLast;
        EXPECT_EQ(std::wstring(16, L'#'), std::wstring(vecBuffer.data() + kBufferChars, 16)) << c.nFirst;
    }
}

}  // namespace
