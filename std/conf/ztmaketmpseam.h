// Stand-in until the temporary folders hand out file names.
#pragma once

#include <string>

// A new file name in the temporary root ending in szwSuffix; nothing is created.
std::wstring ZTSTD_MakeTmpFileName(const wchar_t* szwSuffix);
