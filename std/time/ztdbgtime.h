#pragma once

#include <cstdint>

namespace ZTERR
{
    class Error;
}

namespace ZTDBG
{
    // Times a scope for the trace: created at the top of a function with the
    // trace module, the measured name (narrow or wide) and the trace level.
    // For now it only keeps its arguments; no lines are written yet.
    template <class TChar>
    class CDbgTimeMeasurer3
    {
    public:
        CDbgTimeMeasurer3(const wchar_t* szwModule, const TChar* szName, int nLevel) noexcept
            : m_szwModule(szwModule), m_szName(szName), m_nLevel(nLevel)
        {
        }
        CDbgTimeMeasurer3(const CDbgTimeMeasurer3&) = delete;
        CDbgTimeMeasurer3& operator=(const CDbgTimeMeasurer3&) = delete;
        ~CDbgTimeMeasurer3() { m_bStarted = false; }

        // Ends the measure early with the error that ended the scope.
        void EndWithError(ZTERR::Error* /*pError*/) noexcept { m_bStarted = false; }

    private:
        const wchar_t* m_szwModule;
        const TChar* m_szName;
        int m_nLevel;
        bool m_bStarted = false;
    };

    CDbgTimeMeasurer3(const wchar_t*, const char*, int) -> CDbgTimeMeasurer3<char>;
    CDbgTimeMeasurer3(const wchar_t*, const wchar_t*, int) -> CDbgTimeMeasurer3<wchar_t>;
}
