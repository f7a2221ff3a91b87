// The one raise the counted-object base and its locks need. Errors are
// counted objects of this layer, so the error module above defines it;
// std/err/errapi.h includes it with the rest of the raising calls.
#pragma once

[[noreturn]] void ZTSTD_ThrowBadParameter(const char* szFile, int nLine, const char* szName);

#define ZTSTD_THROW_BAD_PARAM(name) ZTSTD_ThrowBadParameter(__FILE__, __LINE__, (name))
#define ZTSTD_THROW_BAD_PARAM_AT(file, line, name) ZTSTD_ThrowBadParameter((file), (line), (name))

// Out-parameter check of the framework: pp non-null and pointing to null.
#define ZTSTD_CHECK_OUT_PARAM(pp)                                  \
    do {                                                           \
        if (!(pp) || *(pp))                                        \
            ZTSTD_THROW_BAD_PARAM(#pp);                            \
    } while (0)
#define ZTSTD_CHECK_PARAM(p)                                       \
    do {                                                           \
        if (!(p))                                                  \
            ZTSTD_THROW_BAD_PARAM(#p);                             \
    } while (0)
