// Base of the classes that hold something a copy would hold twice: a lock
// entered, a handle, a saved state put back on scope exit.
#pragma once

namespace ZTSTD {

class NonCopyable {
public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;

protected:
    NonCopyable() = default;
    ~NonCopyable() = default;
};

}  // namespace ZTSTD
