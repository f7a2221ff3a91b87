/*
 * Translates the library's own creation, access and flag codes into the values that CreateFileW
 * takes. A creation or access code that is not listed throws, while flag bits without a
 * counterpart here are passed over silently.
 */
#include "std/err/errapi.h"
#include "std/io/ztio/ztfileimpl.h"

ZTSTD::Win32FileCodes ZTSTD::TranslateFileCodes(int32_t dwCreation, int32_t dwAccess, int32_t dwFlags,
                                                bool bUnitTestMode) {
    Win32FileCodes codes;
    // Bits 4 and 8 are removed before the comparison: FILE_ACCESS_READ with 4 added still gives
    // GENERIC_READ. Any other extra bit ends in the default case.
    switch (dwAccess & ~(4 | 8)) {
        case FILE_ACCESS_READ: codes.dwAccess = GENERIC_READ; break;
        case FILE_ACCESS_WRITE: codes.dwAccess = GENERIC_WRITE; break;
        case FILE_ACCESS_READ_WRITE: codes.dwAccess = GENERIC_READ | GENERIC_WRITE; break;
        default: ZTSTD_THROW_BAD_PARAM("dwAccess");
    }
    // Taken from the translated access, so read with write counts as writing.
    codes.bReadOnly = (codes.dwAccess & GENERIC_WRITE) == 0;

    switch (dwCreation) {
        case FILE_OPEN_EXISTING: codes.dwCreation = OPEN_EXISTING; break;
        case FILE_CREATE_NEW: codes.dwCreation = CREATE_NEW; break;
        case FILE_OPEN_ALWAYS: codes.dwCreation = OPEN_ALWAYS; break;
        // Both codes empty an existing file as soon as it is opened, since CREATE_ALWAYS
        // truncates.
        case FILE_CREATE_ALWAYS:
        case FILE_REPLACE: codes.dwCreation = CREATE_ALWAYS; break;
        case FILE_TRUNCATE_EXISTING: codes.dwCreation = TRUNCATE_EXISTING; break;
        default: ZTSTD_THROW_BAD_PARAM("dwCreation");
    }

    if (dwFlags & FILE_FLAG_RANDOM)
        codes.dwFlags |= FILE_FLAG_RANDOM_ACCESS;
    if (dwFlags & FILE_FLAG_SEQUENTIAL)
        codes.dwFlags |= FILE_FLAG_SEQUENTIAL_SCAN;
    if (dwFlags & FILE_FLAG_TEMPORARY)
        codes.dwFlags |= FILE_ATTRIBUTE_TEMPORARY;
    // Tests write many small files: write-through would only slow them down.
    if ((dwFlags & FILE_FLAG_THROUGH) && !bUnitTestMode)
        codes.dwFlags |= FILE_FLAG_WRITE_THROUGH;
    return codes;
}
