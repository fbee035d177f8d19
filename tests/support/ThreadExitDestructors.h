#pragma once

// How many destructors of thread_local objects this process has registered so
// far, on any thread. The C library takes memory for each, on the thread's
// first use of the object, and ends the process when it cannot have it: a
// thread that may start once memory has run out must register none.
int threadExitDestructors();
