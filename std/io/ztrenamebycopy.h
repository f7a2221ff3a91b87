// The copy-and-delete fallback of ZTSTD_RenamePath2, for a move the system
// refused.
#pragma once

namespace ZTSTD_IO {
void RenameByCopy(const wchar_t* szwOld, const wchar_t* szwNew);
}
