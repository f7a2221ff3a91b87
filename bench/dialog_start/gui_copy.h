// A copy of a console-subsystem program marked for the GUI subsystem, as
// the linker's -mwindows would mark it: the helper programs are all linked
// as console programs, and a console program started from a GUI parent gets
// a console of its own, which is not part of what is compared here.
#pragma once

#include <string>

namespace bench {

class GuiCopy {
public:
    // Writes the copy beside the original as <name>_gui.exe.
    explicit GuiCopy(const std::wstring& consoleExe);
    GuiCopy(const GuiCopy&) = delete;
    GuiCopy& operator=(const GuiCopy&) = delete;
    ~GuiCopy();

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

}  // namespace bench
