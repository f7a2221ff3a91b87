// UTF-8 <-> wide conversion holders: short results inline, longer ones on the
// heap ("ZTSTD" 1183 when it has no room). A null argument gives null.
#pragma once

#include "std/conv/ztconv.h"

class ZTSTD_WideFromUtf8 : public ZTSTD::ConvResult<wchar_t> {
public:
    explicit ZTSTD_WideFromUtf8(const char* szText);
};

class ZTSTD_Utf8FromWide : public ZTSTD::ConvResult<char> {
public:
    explicit ZTSTD_Utf8FromWide(const wchar_t* szwText);
};
