#include "dosfs/text_stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The descriptor and the raw bytes read ahead of the stream's own buffer.
struct TextFile {
    int fd = -1;
    char raw[TEXT_STREAM_CHUNK];
    std::size_t pos = 0;  // next raw byte to convert
    std::size_t len = 0;  // raw bytes held
};

// Reads more raw bytes after the `keep` bytes already at the start of the buffer.
// Returns the number read, 0 at the end of the file, -1 on error.
ssize_t refill(TextFile* t, std::size_t keep)
{
    ssize_t n;
    do
        n = read(t->fd, t->raw + keep, sizeof t->raw - keep);
    while (n < 0 && errno == EINTR);
    t->pos = 0;
    t->len = keep + (n > 0 ? static_cast<std::size_t>(n) : 0);
    return n;
}

ssize_t text_read(void* cookie, char* buf, std::size_t size)
{
    auto* t = static_cast<TextFile*>(cookie);
    std::size_t out = 0;
    while (out < size) {
        if (t->pos == t->len) {
            if (out > 0)
                break;
            ssize_t n = refill(t, 0);
            if (n <= 0)
                return n < 0 ? -1 : 0;
        }
        char c = t->raw[t->pos];
        if (c == '\r' && t->pos + 1 == t->len) {
            // A CR at the end of the raw bytes: fetch what follows before deciding.
            t->raw[0] = '\r';
            ssize_t n = refill(t, 1);
            if (n < 0)
                return out > 0 ? static_cast<ssize_t>(out) : -1;
            if (n == 0) {
                buf[out++] = '\r';
                t->pos = t->len;
            }
            continue;
        }
        if (c == '\r' && t->raw[t->pos + 1] == '\n') {
            buf[out++] = '\n';
            t->pos += 2;
        } else {
            buf[out++] = c;
            t->pos += 1;
        }
    }
    return static_cast<ssize_t>(out);
}

// Writes all `size` bytes; false on error.
bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Bytes of text whose converted form is built on the stack; longer text gets a buffer of its own.
constexpr std::size_t STACK_TEXT = 4096;

ssize_t text_write(void* cookie, const char* buf, std::size_t size)
{
    auto* t = static_cast<TextFile*>(cookie);
    // Every "\n" may become two bytes.
    char on_stack[2 * STACK_TEXT];
    std::string on_heap;
    char* converted = on_stack;
    if (size > STACK_TEXT) {
        on_heap.resize(2 * size);
        converted = on_heap.data();
    }
    std::size_t length = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (buf[i] == '\n')
            converted[length++] = '\r';
        converted[length++] = buf[i];
    }
    // Zero tells the stream that the write failed; errno says why.
    return write_all(t->fd, converted, length) ? static_cast<ssize_t>(size) : 0;
}

int text_seek(void* cookie, off64_t* offset, int whence)
{
    auto* t = static_cast<TextFile*>(cookie);
    off64_t target = *offset;
    // The raw bytes read ahead but not yet handed to the stream lie after the current position.
    if (whence == SEEK_CUR)
        target -= static_cast<off64_t>(t->len - t->pos);
    off64_t result = lseek64(t->fd, target, whence);
    if (result < 0)
        return -1;
    t->pos = t->len = 0;
    *offset = result;
    return 0;
}

int text_close(void* cookie)
{
    auto* t = static_cast<TextFile*>(cookie);
    int result = close(t->fd);
    delete t;
    return result;
}

}  // namespace

FILE* text_stream_open(int fd, const char* mode)
{
    auto* t = new TextFile;
    t->fd = fd;
    cookie_io_functions_t io{text_read, text_write, text_seek, text_close};
    FILE* f = fopencookie(t, mode, io);
    if (!f) {
        delete t;
        return nullptr;
    }
    // The stream's own buffer holds text before its CRs are added, which makes its positions
    // drift from the raw offsets: a stream that reads keeps no buffer of its own (the raw
    // chunk buffers for it); one that only writes is buffered in full, so that a file written
    // at once (a TIC, say) costs one write.
    bool reads = mode[0] == 'r' || strchr(mode, '+');
    if (reads)
        setvbuf(f, nullptr, _IONBF, 0);
    return f;
}
