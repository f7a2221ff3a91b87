#include <windows.h>

#include <gtest/gtest.h>

#include "afxlite/afxinit.h"

namespace {

// The dialog templates name these classes; they must exist before a dialog is made.
TEST(AfxInitRichEdit, RegistersTheRichEditAndListViewClasses)
{
    ASSERT_TRUE(AfxInitRichEdit());
    EXPECT_TRUE(AfxInitRichEdit()) << "a second call must keep working";
    for (const wchar_t* szwClass : { L"RichEdit20W", L"SysListView32" }) {
        WNDCLASSEXW wc{ sizeof(wc) };
        EXPECT_TRUE(::GetClassInfoExW(nullptr, szwClass, &wc)) << "class not registered";
    }
}

}  // namespace
