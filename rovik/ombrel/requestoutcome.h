// How the run of one request ended. The dialog runs hand it back to the
// application object, the one place that turns it into the exit code.
#pragma once

struct RequestOutcome {
    enum class Kind {
        // Nothing ran to an answer: the exit code stays 0.
        None,
        // The restart prompt's or the blocking-applications dialog's answer;
        // it becomes the stored answer and the exit code.
        Answer,
        // The message dialog stores no answer: its ending is the code of the
        // quit message that ended its loop (2 when withdrawn), 0 when closed.
        QuitCode,
    };

    static RequestOutcome None() { return {}; }
    static RequestOutcome Answer(int nAnswer) { return {Kind::Answer, nAnswer}; }
    static RequestOutcome QuitCode(int nQuitCode) { return {Kind::QuitCode, nQuitCode}; }

    Kind kind = Kind::None;
    int nCode = 0;
};
