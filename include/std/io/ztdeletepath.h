// Deleting a file or a whole folder tree, guarded in unit-test mode against
// clearing the whole temporary folder; the first failure raises.
#pragma once

namespace ZTSTD {
bool DeletePathGuarded(const wchar_t* szPath);
}
