/*
 * Writes a trace line when a measured stretch of code starts and another when it ends, with
 * elapsed time, thread CPU times and a load figure. StartMeasureI stores its readings in the
 * caller's record, and EndMeasureI subtracts them from new ones, so both must run on the same
 * thread with the same record. The record's version doubles as the switch: any value but 3 makes
 * both calls do nothing. The request text in each line comes from one process-wide hook, which may
 * be exchanged while other threads measure.
 */
#include "std/time/ztdbgtime.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "std/base/cpointer.h"
#include "std/err/errapi.h"
#include "std/err/errcatch.h"
#include "std/err/error.h"
#include "std/time/zttickcount.h"
#include "std/trc/trace.h"

namespace ZTDBG
{
    namespace
    {
        // A name of 3840 characters passes unchanged. One of 3841 or more is cut to 3837 plus
        // three dots, so the result is again 3840, just under the limit.
        constexpr size_t kNameLimit = 3841;
        constexpr size_t kNameKept = 3837;

        std::atomic<RequestTextHook> g_pRequestTextHook{nullptr};

        const char* RequestText()
        {
            // Loaded once, so the null test and the call see the same pointer even if another
            // thread clears the hook in between.
            const RequestTextHook pHook = g_pRequestTextHook.load();
            const char* sz = pHook ? pHook() : nullptr;
            return sz ? sz : "";
        }

        std::string LimitName(const char* sz)
        {
            // A string must not be built from a null pointer, so a missing name becomes an empty
            // one.
            std::string s = sz ? sz : "";
            if (s.size() >= kNameLimit)
                s = s.substr(0, kNameKept) + "...";
            return s;
        }

        std::wstring LimitName(const wchar_t* szw)
        {
            std::wstring s = szw ? szw : L"";
            if (s.size() >= kNameLimit)
                s = s.substr(0, kNameKept) + L"...";
            return s;
        }

        // The high-resolution counter when there is one, else the tick count.
        uint64_t ReadCounter(int64_t& nFrequency)
        {
            // The frequency handed back belongs to the counter returned: ticks per second of the
            // high-resolution counter, or 1000 for the millisecond tick count. Only readings from
            // the same source may be subtracted.
            nFrequency = ZTSTD_GetPerfFrequency();
            LARGE_INTEGER li;
            if (nFrequency != 0 && QueryPerformanceCounter(&li))
                return static_cast<uint64_t>(li.QuadPart);
            nFrequency = 1000;
            return ZTSTD_GetTickCount32();
        }

        // Called from inside a catch block, while the exception is still the current one. The line
        // is passed in because __LINE__ here would name this helper instead of the function that
        // caught it.
        void TraceCaught(const wchar_t* szwModule, int nLine, const char* szFunction)
        {
            ZTSTD::CPointer<ZTERR::Error> pError(ZTERR_ConvertCaughtException(__FILE__, nLine));
            ZTERR_TraceCaughtError(1, pError, szwModule, __FILE__, nLine, szFunction);
        }
    }

    // Null takes the hook out. A thread that has already loaded the old pointer may still call it
    // afterwards, so a hook must keep working after its removal.
    void SetRequestTextHook(RequestTextHook pHook) { g_pRequestTextHook.store(pHook); }

    void GetCurrentThreadTimesMs(int64_t& nUserMs, int64_t& nKernelMs)
    {
        FILETIME ftCreation, ftExit, ftKernel, ftUser;
        // On failure both times become 0, so callers never read unset values.
        if (!GetThreadTimes(GetCurrentThread(), &ftCreation, &ftExit, &ftKernel, &ftUser))
        {
            nUserMs = 0;
            nKernelMs = 0;
            return;
        }
        auto toMs = [](const FILETIME& ft) {
            // FILETIME counts units of 100 ns, split into two halves. 156250 units are 0.015625 s,
            // or 15.625 ms, and the cast drops the fraction to give 15.
            const uint64_t n = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
            return static_cast<int64_t>(static_cast<double>(n) / 1e7 * 1000.0);
        };
        nUserMs = toMs(ftUser);
        nKernelMs = toMs(ftKernel);
    }

    bool StartMeasureI(const wchar_t* szwModule, const wchar_t* szwName, const char* szName, int nLevel,
                       MeasureRecord& record) noexcept
    {
        if (record.nVersion != 3)
            return false;
        try
        {
            if (!ZTSTDTRC::IsTraceOn(nLevel, szwModule))
            {
                record.nVersion = 0;  // the end does nothing either
                return false;
            }
            int64_t nFrequency = 0;
            // Read before the start line is written, so the time spent writing that line counts
            // toward the measured stretch.
            record.nStartCounter = ReadCounter(nFrequency);
            GetCurrentThreadTimesMs(record.nStartUserMs, record.nStartKernelMs);
            // The wide name wins when both are given. The shortened copy is a temporary that lives
            // until the Trace call returns, so its c_str() stays valid for the call.
            if (szwName)
                ZTSTDTRC::Trace(nLevel, szwModule, L"Starting %ls %hs...\n", LimitName(szwName).c_str(), RequestText());
            else
                ZTSTDTRC::Trace(nLevel, szwModule, L"Starting %hs %hs...\n", LimitName(szName).c_str(), RequestText());
            return true;
        }
        catch (...)
        {
            // The function is noexcept: an exception leaving it would end the process, so a failed
            // trace is reported here instead.
            TraceCaught(szwModule, __LINE__, "ZTDBG::StartMeasureI");
            return false;
        }
    }

    void EndMeasureI(const wchar_t* szwModule, const wchar_t* szwName, const char* szName, int nLevel,
                     MeasureRecord& record, ZTERR::Error* pError) noexcept
    {
        if (record.nVersion != 3)
            return;
        try
        {
            // The level is asked again, so a trace switched off since the start gives no end line.
            if (!ZTSTDTRC::IsTraceOn(nLevel, szwModule))
                return;
            int64_t nFrequency = 0;
            // Taken ahead of the formatting below, which therefore stays out of the elapsed time.
            const uint64_t nEnd = ReadCounter(nFrequency);
            int64_t nUserEnd = 0, nKernelEnd = 0;
            GetCurrentThreadTimesMs(nUserEnd, nKernelEnd);
            // With a frequency of 10,000,000, a difference of 25,000 ticks gives 2.5 ms.
            const double dElapsed = static_cast<double>(nEnd - record.nStartCounter) * 1000.0 /
                                    static_cast<double>(nFrequency);
            const long nUser = static_cast<long>(nUserEnd - record.nStartUserMs);
            const long nKernel = static_cast<long>(nKernelEnd - record.nStartKernelMs);
            long nLoad = 0;
            // Guards the division: with no measurable elapsed time the load stays 0.
            if (dElapsed > 1e-11)
            {
                // The 0.5 rounds to the nearest percent: 15 ms of CPU time in 20 ms gives 75.5,
                // cut to 75. Thread times can advance in coarser steps than the counter, so 15 ms
                // may be charged to a 2.5 ms stretch. That gives 600.5, which is capped at 100
                // before the cast.
                const double dLoad = static_cast<double>(nUser + nKernel) * 100.0 / dElapsed + 0.5;
                nLoad = dLoad >= 100.0 ? 100 : static_cast<long>(dLoad);
            }
            const std::string strName = LimitName(szName);
            const std::wstring wstrName = LimitName(szwName);
            if (!pError)
            {
                if (szwName)
                    ZTSTDTRC::Trace(nLevel, szwModule, L"...%ls %hs took %lf ms (User: %ld ms, Kernel: %ld ms, FullLoad: %ld %%)\n",
                                    wstrName.c_str(), RequestText(), dElapsed, nUser, nKernel, nLoad);
                else
                    ZTSTDTRC::Trace(nLevel, szwModule, L"...%hs %hs took %lf ms (User: %ld ms, Kernel: %ld ms, FullLoad: %ld %%)\n",
                                    strName.c_str(), RequestText(), dElapsed, nUser, nKernel, nLoad);
                return;
            }
            // The message may be null, and the calls below then print an empty text for it.
            const wchar_t* szwMessage = pError->GetMsg();
            if (szwName)
                ZTSTDTRC::Trace(nLevel, szwModule,
                                L"...%ls %hs took %lf ms (User: %ld ms, Kernel: %ld ms, FullLoad: %ld %%) WITH ERROR %d/0x%X '%ls' from %hs@%d\n\n",
                                wstrName.c_str(), RequestText(), dElapsed, nUser, nKernel, nLoad, pError->GetId(),
                                static_cast<unsigned>(pError->GetErrorSubcode()), szwMessage ? szwMessage : L"",
                                pError->GetFileName(), pError->GetLine());
            else
                ZTSTDTRC::Trace(nLevel, szwModule,
                                L"...%hs %hs took %lf ms (User: %ld ms, Kernel: %ld ms, FullLoad: %ld %%) WITH ERROR %d/0x%X '%ls' from %hs@%d\n\n",
                                strName.c_str(), RequestText(), dElapsed, nUser, nKernel, nLoad, pError->GetId(),
                                static_cast<unsigned>(pError->GetErrorSubcode()), szwMessage ? szwMessage : L"",
                                pError->GetFileName(), pError->GetLine());
        }
        catch (...)
        {
            TraceCaught(szwModule, __LINE__, "ZTDBG::EndMeasureI");
        }
    }
}
