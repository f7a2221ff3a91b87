/*
 * Checks how message map tables lead commands, notifications and window messages to handlers, on
 * plain CCmdTarget objects that need no window. The lookup begins in the derived class's table and
 * goes on to the base table. Each handler appends its own number to m_calls, so a test sees which
 * one ran and with what argument. The last test checks the application object's answer to the help
 * command.
 */
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "afxlite/afxmsgmap.h"
#include "rovik/ombrel/ombrelapp.h"

namespace {

// Any notification code will do; this is the rich edit's link notification.
constexpr UINT kLinkCode = 0x070B;

// A base and a derived table: the derived one wins for an id both map, the
// base one still answers the rest.
class BaseTarget : public CCmdTarget {
public:
    void OnBaseOnly() { m_calls.push_back(1); }
    void OnShared() { m_calls.push_back(2); }
    std::vector<int> m_calls;
    DECLARE_MESSAGE_MAP()
};

class DerivedTarget : public BaseTarget {
public:
    void OnDerivedShared() { m_calls.push_back(3); }
    void OnClicked() { m_calls.push_back(4); }
    // The offset keeps timer entries apart from the small handler numbers: timer 7 is recorded as
    // 107.
    void OnTimer(UINT_PTR nId) { m_calls.push_back(100 + static_cast<int>(nId)); }
    // Records the control id from the header and answers through pResult, so the test can follow
    // both directions.
    void OnLink(NMHDR* pHeader, LRESULT* pResult)
    {
        m_calls.push_back(static_cast<int>(pHeader->idFrom));
        *pResult = 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseTarget, CCmdTarget)
    ON_COMMAND(10, &BaseTarget::OnBaseOnly)
    ON_COMMAND(11, &BaseTarget::OnShared)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(DerivedTarget, BaseTarget)
    ON_COMMAND(11, &DerivedTarget::OnDerivedShared)
    ON_BN_CLICKED(12, &DerivedTarget::OnClicked)
    ON_MESSAGE_TIMER(&DerivedTarget::OnTimer)
    ON_NOTIFY(kLinkCode, 1001, &DerivedTarget::OnLink)
END_MESSAGE_MAP()

TEST(MessageMap, RoutesCommandsThroughTheTableChain)
{
    // nCall is the number the handler records; it is not used when bHandled is false.
    struct Row {
        UINT nId;
        UINT nCode;
        bool bHandled;
        int nCall;
    };
    const std::vector<Row> rows = {
        { 10, CN_COMMAND, true, 1 },   // base table
        { 11, CN_COMMAND, true, 3 },   // derived entry hides the base one
        { 12, BN_CLICKED, true, 4 },
        { 12, BN_DOUBLECLICKED, false, 0 },  // the code is part of the key
        { 13, CN_COMMAND, false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "id " << row.nId << " code " << row.nCode);
        // A new target for each row, so m_calls holds this row's call alone.
        DerivedTarget target;
        EXPECT_EQ(target.OnCmdMsg(row.nId, row.nCode), row.bHandled);
        EXPECT_EQ(target.m_calls, row.bHandled ? std::vector<int>{ row.nCall } : std::vector<int>{});
    }
}

TEST(MessageMap, DispatchesWindowMessagesWithTheirArguments)
{
    DerivedTarget target;
    // A timer entry is found by message alone, hence the zeros; the timer's id comes only at
    // dispatch, as wParam.
    const AFX_MSGMAP_ENTRY* pTimer = target.FindMessageEntry(WM_TIMER, 0, 0);
    ASSERT_NE(pTimer, nullptr);
    EXPECT_TRUE(target.DispatchEntry(*pTimer, 7, 0, nullptr));

    NMHDR header{ nullptr, 1001, kLinkCode };
    // A notification is found by its code together with the control id.
    const AFX_MSGMAP_ENTRY* pNotify = target.FindMessageEntry(WM_NOTIFY, header.code, 1001);
    ASSERT_NE(pNotify, nullptr);
    LRESULT nResult = 0;
    EXPECT_TRUE(target.DispatchEntry(*pNotify, 1001, reinterpret_cast<LPARAM>(&header), &nResult));
    EXPECT_EQ(nResult, 1);
    // The same code from another control must find no entry.
    EXPECT_EQ(target.FindMessageEntry(WM_NOTIFY, header.code, 1002), nullptr);
    EXPECT_EQ(target.m_calls, (std::vector<int>{ 107, 1001 }));
}

TEST(MessageMap, ApplicationAnswersTheHelpCommand)
{
    // Constructing the application object is enough for AfxGetApp to return it.
    COmbrelApp app;
    EXPECT_TRUE(app.OnCmdMsg(ID_HELP, CN_COMMAND));
    EXPECT_FALSE(app.OnCmdMsg(ID_HELP + 1, CN_COMMAND));
    EXPECT_EQ(AfxGetApp(), &app);
}

}  // namespace
