// What the thread store registers with the time measurer.
#pragma once

// The time measurer's request text: the thread's request id, or "" when
// there is no store.
const char* ZTTHRREQID_RequestTextForMeasure();
