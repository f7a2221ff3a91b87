// Holder counts that the lock stress children share with their test through
// a named mapping.
#pragma once

#include <windows.h>

#include "std/base/ztunique.h"

namespace locks_test {

struct HolderCounts {
    volatile LONG nReaders;
    volatile LONG nWriters;
    volatile LONG nPeakReaders;
    volatile LONG nOverlaps;  // a writer beside anyone
};

class SharedCounters {
public:
    // Creates the mapping or opens the one of that name.
    explicit SharedCounters(const wchar_t* szwName)
        : m_hMapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(HolderCounts),
                                        szwName)) {
        if (m_hMapping)
            m_view.Reset(MapViewOfFile(m_hMapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    }

    HolderCounts* Get() const { return static_cast<HolderCounts*>(m_view.Get()); }

private:
    ZTSTD::UniqueHandle m_hMapping;
    ZTSTD::UniqueView m_view;
};

}  // namespace locks_test
