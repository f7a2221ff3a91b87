#pragma once

#include <string>

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"

namespace ZTSTD
{
    namespace ZTSTDTMP
    {
        // The process's temporary-folder object.
        class TmpData : public ZTSTD::ZTBase
        {
        public:
            std::wstring m_wstrSysRoot;  // the temporary root, as the system gives it
            std::wstring m_wstrUserId;
            std::wstring m_wstrUserPath;

            // The user's Windows temporary folder, else the expanded
            // "%WINDIR%\Temp"; stops the process when neither exists.
            static std::wstring TmpGetSysRootFolder();
        };

        // The user's Windows temporary folder (ending in "\"); raises when
        // the system gives none or it does not exist.
        std::wstring GetUserTempPath();

        // The process's TmpData, created on first use; the caller owns the
        // returned reference. Stops the process when the module is not started.
        ZTSTD::CPointer<TmpData> GetTmpData();
    }
}

// Module registration, called by the framework start-up and shut-down.
void ZTCV_LazyInit_ZTTMP_Init();
void ZTCV_LazyInit_ZTTMP_Deinit();
