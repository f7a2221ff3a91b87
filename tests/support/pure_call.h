// A class whose constructor calls its own pure virtual function: the way the
// helpers reach the runtime's pure-call handler.
#pragma once

namespace testsupport {

// Outside an anonymous namespace, so the compiler cannot assume it knows
// every override and call the only one directly.
struct PureBase {
    __attribute__((noinline)) PureBase() {
        // Through a pointer the compiler cannot see through, so the call
        // really goes to the pure slot while PureBase is being built.
        PureBase* pSelf = this;
        asm volatile("" : "+r"(pSelf));
        pSelf->Act();
    }
    virtual ~PureBase() = default;
    virtual void Act() = 0;
};
struct PureDerived : PureBase {
    void Act() override {}
};

}  // namespace testsupport
