// A temporary file that the ending signals remove: a snapshot interrupted by Ctrl-C, a kill or the file
// size limit leaves no .planeview-XXXXXX behind in the save directory.
#pragma once

#include <string>

namespace planeview {

// Creates a temporary file from a mkstemp pattern and, while the guard holds it, removes it when a
// signal that ends the program arrives (process/ending_signals.h), before the signal takes its course
// as before (a signal the program was started with ignored stays ignored). Only one guard may hold a
// file at a time, on one thread (other threads block the sent signals: process::sent_ending_signal_set);
// the caller publishes the file itself and then releases it, or removes it with remove().
class guarded_temporary {
public:
    // Replaces the XXXXXX of pattern and opens the file; valid() tells whether that worked (errno set
    // when not: EBUSY while another guard holds a file, and none is created).
    explicit guarded_temporary(std::string pattern);
    // A file still held was never published: it is removed.
    ~guarded_temporary() { remove(); }
    guarded_temporary(const guarded_temporary&) = delete;
    guarded_temporary& operator=(const guarded_temporary&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }  // open for writing, the caller closes it
    const std::string& path() const { return path_; }

    // The file is no longer the signals' to remove (it was renamed into place).
    void release();
    // Removes the file, then releases it, the ending signals held between the two: a signal at any
    // point leaves no file behind. Nothing once released.
    void remove();

private:
    std::string path_;
    int fd_ = -1;
    bool held_ = false;
};

// While one lives, the handlers that guard the temporaries stay installed from one temporary to the
// next: the first temporary installs them as a lone one does, and they are removed when the last keeper
// and the last temporary are gone. A run writing picture after picture then spends two system calls a
// temporary on them instead of some 160 (every ending signal's action set and put back). Made and
// destroyed on the thread that makes the temporaries.
class temporary_guards_kept {
public:
    temporary_guards_kept();
    ~temporary_guards_kept();
    temporary_guards_kept(const temporary_guards_kept&) = delete;
    temporary_guards_kept& operator=(const temporary_guards_kept&) = delete;
};

} // namespace planeview
