// A copy of a console-subsystem program marked for the GUI subsystem, as
// the linker's -mwindows would mark it: the helper programs are all linked
// as console programs, and a console program started from a GUI parent gets
// a console of its own, which is not part of what is compared here.
#pragma once

#include <string>

#include "std/base/ztnoncopyable.h"

namespace bench {

class GuiCopy : ZTSTD::NonCopyable {
public:
    // Writes the copy to copyPath.
    GuiCopy(const std::wstring& consoleExe, const std::wstring& copyPath);
    ~GuiCopy();

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// Each program runs from a folder of its own, as it would be installed: the
// loader looks for every library in the program's folder first, and the
// build's folder of a few hundred files makes each look-up cost. The folders
// go with this object.
class ProgramFolders : ZTSTD::NonCopyable {
public:
    ProgramFolders();
    ~ProgramFolders();

    // A new folder under this object's, with a trailing backslash.
    std::wstring Make(const wchar_t* name);
    // A plain copy of a file into a folder made here.
    static void Copy(const std::wstring& from, const std::wstring& to);

private:
    std::wstring m_root;  // with a trailing backslash
};

}  // namespace bench
