// A full disk for tests: no file of the process (nor of the programs it starts) may grow
// beyond a limit while a FileSizeLimit lives.
#pragma once

#include <sys/resource.h>

// Makes writes to regular files beyond `bytes` fail, as on a full disk, while it lives
// (SIGXFSZ ignored, so the write fails with EFBIG instead of ending the process).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};
