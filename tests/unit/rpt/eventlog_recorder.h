// Records every event the reporter writes, then hands it to the real
// ReportEventW and records what the system answered.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "std/rpt/zteventlogsink.h"

// Strings and data are copied, since the caller's pointers need not outlive the call. Of the user
// SID just its presence is kept.
struct RecordedEvent {
    WORD wType;
    WORD wCategory;
    DWORD dwEventId;
    bool bUser;
    std::vector<std::wstring> vecStrings;
    std::vector<BYTE> vecData;
    BOOL bSystemResult;
};

// The hook is a plain function that finds its recorder through s_pActive, so one recorder can be
// in use at a time. Its scope is the time during which events are recorded.
class EventLogRecorder {
public:
    // bFail: answer FALSE with ERROR_ACCESS_DENIED instead of writing.
    explicit EventLogRecorder(bool bFail = false) {
        // s_pActive is set before the hook goes in, and the destructor removes the hook first,
        // because Record uses the pointer without a null check.
        s_pActive = this;
        m_bFail = bFail;
        ZTSTD_SetReportEventFn(&Record);
    }
    ~EventLogRecorder() {
        ZTSTD_SetReportEventFn(nullptr);
        s_pActive = nullptr;
    }
    EventLogRecorder(const EventLogRecorder&) = delete;
    EventLogRecorder& operator=(const EventLogRecorder&) = delete;

    // Returns a copy made under the lock, so a caller can read it while other threads still
    // report.
    std::vector<RecordedEvent> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecEvents;
    }

    // The data as UTF-16 text (the bytes must be whole characters).
    static std::wstring DataText(const RecordedEvent& event) {
        // There is no terminator, so the length comes from the size: 14 bytes give 7 characters.
        return std::wstring(reinterpret_cast<const wchar_t*>(event.vecData.data()), event.vecData.size() / 2);
    }

private:
    static BOOL WINAPI Record(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID, PSID lpUserSid,
                              WORD wNumStrings, DWORD dwDataSize, LPCWSTR* lpStrings, LPVOID lpRawData) {
        EventLogRecorder* pSelf = s_pActive;
        RecordedEvent event{wType, wCategory, dwEventID, lpUserSid != nullptr, {}, {}, FALSE};
        for (WORD i = 0; i < wNumStrings; ++i)
            event.vecStrings.emplace_back(lpStrings[i]);
        const BYTE* pData = static_cast<const BYTE*>(lpRawData);
        // A null data pointer gives an empty range, whatever size came with it.
        event.vecData.assign(pData, pData + (pData ? dwDataSize : 0));
        if (pSelf->m_bFail) {
            std::lock_guard<std::mutex> lock(pSelf->m_mutex);
            pSelf->m_vecEvents.push_back(event);
            // Set after push_back, whose allocation might change the thread's last error.
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        event.bSystemResult = ::ReportEventW(hEventLog, wType, wCategory, dwEventID, lpUserSid, wNumStrings,
                                             dwDataSize, lpStrings, lpRawData);
        // The lock covers the list alone, so the system call above does not hold up other threads.
        std::lock_guard<std::mutex> lock(pSelf->m_mutex);
        pSelf->m_vecEvents.push_back(event);
        return event.bSystemResult;
    }

    static inline EventLogRecorder* s_pActive = nullptr;
    bool m_bFail = false;
    std::mutex m_mutex;
    std::vector<RecordedEvent> m_vecEvents;
};
