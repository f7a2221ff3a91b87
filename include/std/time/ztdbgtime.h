// Scope time measure for the trace: a "Starting" line when a measured
// function begins, a "took" line with its duration and processor load when
// it ends.
#pragma once

#include <cstdint>

namespace ZTERR
{
    class Error;
}

namespace ZTDBG
{
    struct MeasureRecord
    {
        int32_t nVersion = 3;  // any other version is ignored
        uint64_t nStartCounter = 0;
        int64_t nStartUserMs = 0;
        int64_t nStartKernelMs = 0;
    };

    // The calling thread's processor times in whole milliseconds (0 when the
    // system cannot say).
    void GetCurrentThreadTimesMs(int64_t& nUserMs, int64_t& nKernelMs);

    // The thread's request text for the measure lines. The thread store sits
    // above this module and registers it; null (the default) gives "".
    typedef const char* (*RequestTextHook)();
    void SetRequestTextHook(RequestTextHook pHook);

    // Never throw: failures inside are traced.
    bool StartMeasureI(const wchar_t* szwModule, const wchar_t* szwName, const char* szName, int nLevel,
                       MeasureRecord& record) noexcept;
    void EndMeasureI(const wchar_t* szwModule, const wchar_t* szwName, const char* szName, int nLevel,
                     MeasureRecord& record, ZTERR::Error* pError) noexcept;

    template <class TChar>
    class CDbgTimeMeasurer3
    {
    public:
        CDbgTimeMeasurer3(const wchar_t* szwModule, const TChar* szName, int nLevel) noexcept
            : m_szwModule(szwModule), m_szName(szName), m_nLevel(nLevel)
        {
            m_bStarted = StartMeasureI(m_szwModule, WideName(), NarrowName(), m_nLevel, m_record);
        }
        CDbgTimeMeasurer3(const CDbgTimeMeasurer3&) = delete;
        CDbgTimeMeasurer3& operator=(const CDbgTimeMeasurer3&) = delete;
        ~CDbgTimeMeasurer3()
        {
            if (m_bStarted)
                EndMeasureI(m_szwModule, WideName(), NarrowName(), m_nLevel, m_record, nullptr);
        }

        // Ends the measure early with the error that ended the scope.
        void EndWithError(ZTERR::Error* pError) noexcept
        {
            if (!m_bStarted)
                return;
            EndMeasureI(m_szwModule, WideName(), NarrowName(), m_nLevel, m_record, pError);
            m_bStarted = false;
        }

    private:
        const wchar_t* WideName() const
        {
            if constexpr (sizeof(TChar) == sizeof(wchar_t))
                return reinterpret_cast<const wchar_t*>(m_szName);
            else
                return nullptr;
        }
        const char* NarrowName() const
        {
            if constexpr (sizeof(TChar) == sizeof(char))
                return reinterpret_cast<const char*>(m_szName);
            else
                return "";
        }

        MeasureRecord m_record;
        const wchar_t* m_szwModule;
        const TChar* m_szName;
        int m_nLevel;
        bool m_bStarted = false;
    };

    CDbgTimeMeasurer3(const wchar_t*, const char*, int) -> CDbgTimeMeasurer3<char>;
    CDbgTimeMeasurer3(const wchar_t*, const wchar_t*, int) -> CDbgTimeMeasurer3<wchar_t>;
}
