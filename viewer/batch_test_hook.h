// For the tests alone: a fault put into the batch. Nothing but a test sets it.
#pragma once

namespace planeview {

enum class batch_step {
    examine,  // before a file is opened and drawn, on the thread that draws it
    encode,   // before its snapshot is encoded, on the thread that drew it: a std::bad_alloc thrown
              // here is memory that ran out in the encoder
    record,   // before its outcome is written, on the writing thread
};

// When set, called with each file's name at each step; what it throws ends the batch as any failure
// there does.
extern void (*batch_test_hook)(batch_step step, const char* name);

} // namespace planeview
