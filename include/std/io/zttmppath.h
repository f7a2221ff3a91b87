#pragma once

#include <string>

#include "std/base/cpointer.h"
#include "std/base/ztbase.h"

namespace ZTSTD
{
    namespace ZTSTDTMP
    {
        // The process's temporary-folder object. Nothing creates the per-user
        // folder; one left in the root is removed when the object goes,
        // unless another process holds its ".lck".
        class TmpData : public ZTSTD::ZTBase
        {
        public:
            // Raises when the process token's user cannot be read.
            TmpData();
            ~TmpData() override;
            TmpData(const TmpData&) = delete;
            TmpData& operator=(const TmpData&) = delete;

            std::wstring m_wstrSysRoot;  // the temporary root, as the system gives it
            std::wstring m_wstrUserId;   // "ztcv-" and 16 upper-case hex digits
            std::wstring m_wstrUserPath;

            // The per-user folder in the root; stops the process when the
            // root or the name is empty.
            std::wstring GetFullPath() const;

            // The user's Windows temporary folder, else the expanded
            // "%WINDIR%\Temp"; stops the process when neither exists.
            static std::wstring TmpGetSysRootFolder();

        private:
            // Deletes a left per-user folder unless its ".lck" is held
            // elsewhere; never raises.
            void TmpPathTry2Clean() noexcept;
        };

        // The per-user folder name of this process's user and instance suffix.
        std::wstring TmpGetUserId();

        // The user's Windows temporary folder (ending in "\"); raises when
        // the system gives none or it does not exist.
        std::wstring GetUserTempPath();

        // The process's TmpData, created on first use; the caller owns the
        // returned reference. Stops the process when the module is not started.
        ZTSTD::CPointer<TmpData> GetTmpData();
    }
}

// A new name in the temporary root: a UUID followed by szwSuffix (may be
// null). Nothing is created.
std::wstring ZTSTD_MakeTmpFileName(const wchar_t* szwSuffix);

// Module registration, called by the framework start-up and shut-down.
void ZTCV_LazyInit_ZTTMP_Init();
void ZTCV_LazyInit_ZTTMP_Deinit();
