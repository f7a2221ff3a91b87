// Deleting a file or a whole folder tree. The walk is iterative (one open
// search per folder level), clears read-only attributes on the way, removes
// links without entering them, and removes each folder after its content.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace ZTSTD {

// True when the path existed and the walk ran to its end, false when it did
// not exist. Strict (bestEffort false): the retrying calls, the first failure
// raises. Best effort: one plain call per entry, failures traced and skipped.
bool DoDeletePath(const wchar_t* szPath, bool bestEffort);

using DeleteFunctor = std::function<void(const std::wstring&)>;
// The walk with the functors that delete one file and one folder.
bool DeletePath(const std::wstring& wstrRoot, const DeleteFunctor& fileFn, const DeleteFunctor& dirFn);

// What the walk does with an entry of the given attributes. A link is never
// followed: a folder link goes to the folder removal, any other reparse
// point to the file deletion.
enum class DeleteStep { DeleteFile, RemoveFolderLink, EnterFolder };
DeleteStep DeleteStepFor(DWORD dwAttributes);

// The form other modules use: 1187 "szPath" for a null or empty path, the
// guard, then a strict deletion.
bool DeletePathGuarded(const wchar_t* szPath);

}  // namespace ZTSTD

// In unit-test mode, stops the process when szPath is the temporary root,
// lies above it or is any leading part of its name; otherwise returns.
void CheckPathToClear(const wchar_t* szPath);
