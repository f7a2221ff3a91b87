// The one raise the counted-object base and its locks need. Errors are
// counted objects of this layer, so the error module above defines it;
// std/err/errapi.h declares it too, with the rest of the raising calls.
#pragma once

[[noreturn]] void ZTSTD_ThrowBadParameter(const char* szFile, int nLine, const char* szName);
