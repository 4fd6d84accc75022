// Fuzzes the TIC reader with arbitrary bytes read from a file, and writes the
// record back with the line writer.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/tic_file.h"
#include "dosfs/dos_open.h"
#include "tic/tic_read.h"
#include "tic/tic_write.h"

// Each input is stored in this file of the current directory and read back.
constexpr const char* INPUT_FILE = "read_tic_fuzz.in";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    {
        FilePtr out(dos_fopen(INPUT_FILE, "wb"));
        if (!out || std::fwrite(data, 1, size, out.get()) != size)
            std::abort();
    }
    const int in = dos_open_fd(INPUT_FILE, O_RDONLY);
    if (in < 0)
        std::abort();
    TicFile* tic = read_tic(in);
    close(in);
    FilePtr sink(dos_fopen("/dev/null", "w"));
    if (!sink)
        std::abort();
    write_tic_lines(sink.get(), tic, 0);
    write_tic_lines(sink.get(), tic, 1);
    free_tic(tic);
    return 0;
}
