// Flat operations on files and folders. Busy paths are met by the retrying
// calls; failures are raised with a template naming the path. A null or
// empty path argument raises 1187 naming it.
#pragma once

// Never raises: any failure answers false.
bool ZTSTD_IfExists(const wchar_t* szwName);
// False for a missing file or folder; other failures raise.
bool ZTSTD_IfExists3(const wchar_t* szwFileName, bool bCloudCheck);
// A missing path raises.
bool ZTSTD_IsDirectory(const wchar_t* szwFileName);
// True when the folder holds nothing but "." and "..".
bool ZTSTD_IsEmptyDirectory(const wchar_t* szwDirName);

// Moves a file or folder, replacing an existing file.
void ZTSTD_Rename2(const wchar_t* szwOldFileName, const wchar_t* szwNewFileName);
// One move; when it is denied, copies and deletes the source instead.
void ZTSTD_RenamePath2(const wchar_t* szwOldFileName, const wchar_t* szwNewFileName);

// True when deleted. A missing file answers false; other failures raise only
// with bRaiseErrors.
bool ZTSTD_Unlink3(const wchar_t* szwFileName, bool bRaiseErrors, bool bCloudCheck);
// Copies over an existing target.
void ZTSTD_CopyFile2(const wchar_t* szwExistingFileName, const wchar_t* szwNewFileName);
// Copies a folder tree into szwToFolderPath; a partial copy stays.
void ZTSTD_CopyPath2(const wchar_t* szwFromFolderPath, const wchar_t* szwToFolderPath);
// Creates the folder and every missing one above it; an existing file on the
// way, or at the path itself, raises 1210.
void ZTSTD_CreatePath3(const wchar_t* szwFullPath, bool bCloudCheck);
// True when removed, false when it was missing; a folder still emptying
// gets one second try after about a second.
bool ZTSTD_RemoveDirectory(const wchar_t* szwDir);
