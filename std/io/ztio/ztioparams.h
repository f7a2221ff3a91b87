// The path-argument check of the file operations.
#pragma once

#include "std/err/errapi.h"

// A null or empty path raises 1187 naming the parameter.
#define ZTSTD_IO_CHECK_PATH(szw)          \
    do {                                  \
        if (!(szw) || !*(szw))            \
            ZTSTD_THROW_BAD_PARAM(#szw);  \
    } while (0)
