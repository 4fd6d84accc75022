#include "tic/file_crc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <isa-l/crc.h>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "dosfs/dos_open.h"
#include "screen/window_output.h"

const char twirl[4] = {'|', '/', '\xC4', '\\'};

namespace {

constexpr uint64_t SPINNER_STEP = 1000;              // bytes per spinner step
constexpr size_t CRC_BLOCK = 1 << 20;                // bytes read and summed at a time
constexpr size_t BLOCK_ALIGN = 4096;                 // the kernel copies into pages fastest
constexpr unsigned MAX_STRIPES = 4;                  // parts of a file summed at the same time
constexpr uint64_t STRIPE_MIN = uint64_t{16} << 20;  // smallest part worth a thread of its own
constexpr uint32_t CRC_POLY = 0xEDB88320;            // IEEE 802.3, reflected

// Multiplies two polynomials modulo the CRC polynomial, in the reflected bit order of the
// register (bit 31 holds x^0).
uint32_t multiply_mod_poly(uint32_t a, uint32_t b)
{
    uint32_t product = 0;
    for (uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ CRC_POLY : b >> 1;
    }
    return product;
}

// The CRC of A followed by B, from the CRCs of A and B and the length of B: A's register
// shifted past B's bits (times x^(8 * len_b)) plus B's CRC.
uint32_t crc_concat(uint32_t crc_a, uint32_t crc_b, uint64_t len_b)
{
    uint32_t shift = 1u << 31;  // x^0
    uint32_t power = 1u << 23;  // x^8: one byte
    for (; len_b != 0; len_b >>= 1) {
        if (len_b & 1)
            shift = multiply_mod_poly(shift, power);
        power = multiply_mod_poly(power, power);
    }
    return multiply_mod_poly(shift, crc_a) ^ crc_b;
}

struct FreeDeleter {
    void operator()(unsigned char* p) const { free(p); }
};

// Closes a descriptor at the end of its scope.
struct FdCloser {
    int fd;
    ~FdCloser() { close(fd); }
};

// One part of the file, read with pread from its offset.
struct Stripe {
    uint64_t offset = 0;
    uint64_t length = UINT64_MAX;  // bytes to sum; the last part goes on to the end of the file
    uint64_t done = 0;             // bytes summed
    uint32_t crc = 0;              // crc32_gzip_refl keeps the register inverted between calls
};

// Sums the stripe of the open file `fd` block by block, adding each block's size to
// `progress`; after each block `on_block` runs (for the spinner). Stops at the stripe's end,
// the end of the file or a read error.
// `expected` is the size the file is thought to have (0: not known): a small file gets a small
// block, which the allocator serves without a system call of its own, and is read in one call.
template <typename OnBlock>
void sum_stripe(int fd, Stripe* stripe, uint64_t expected, std::atomic<uint64_t>* progress,
                OnBlock on_block)
{
    uint64_t wanted = std::min<uint64_t>(expected, stripe->length) + 1;
    size_t block_size = static_cast<size_t>(
        std::min<uint64_t>((wanted + BLOCK_ALIGN - 1) / BLOCK_ALIGN * BLOCK_ALIGN, CRC_BLOCK));
    std::unique_ptr<unsigned char, FreeDeleter> block(
        static_cast<unsigned char*>(aligned_alloc(BLOCK_ALIGN, block_size)));
    if (!block)
        return;
    while (stripe->done < stripe->length) {
        uint64_t left = stripe->length - stripe->done;
        size_t want = left < block_size ? static_cast<size_t>(left) : block_size;
        ssize_t got =
            pread(fd, block.get(), want, static_cast<off_t>(stripe->offset + stripe->done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        stripe->crc = crc32_gzip_refl(stripe->crc, block.get(), static_cast<size_t>(got));
        stripe->done += static_cast<uint64_t>(got);
        progress->fetch_add(static_cast<uint64_t>(got), std::memory_order_relaxed);
        on_block();
        // Less than asked at the size the file was seen to have is its end: no further read
        // needed to tell.
        if (static_cast<size_t>(got) < want && expected > 0 &&
            stripe->offset + stripe->done >= expected)
            break;
    }
}

// How many parts a file of `size` bytes is summed in at the same time.
unsigned stripe_count(uint64_t size)
{
    if (size / STRIPE_MIN < 2)
        return 1;
    uint64_t cores = std::max(1u, std::thread::hardware_concurrency());
    uint64_t count = std::min<uint64_t>({MAX_STRIPES, cores, size / STRIPE_MIN});
    return static_cast<unsigned>(std::max<uint64_t>(count, 1));
}

// The size of the open file, or 0 when it cannot be told.
uint64_t file_size(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Splits a file of `size` bytes into parts of whole blocks; a small file is one part.
std::vector<Stripe> plan_stripes(uint64_t size)
{
    unsigned count = stripe_count(size);
    uint64_t part = (size / count + CRC_BLOCK - 1) / CRC_BLOCK * CRC_BLOCK;
    std::vector<Stripe> stripes(count);
    for (unsigned i = 0; i < count; ++i) {
        stripes[i].offset = part * i;
        if (i + 1 < count)
            stripes[i].length = part;
    }
    return stripes;
}

// The CRC of the parts one after the other. A part that ended short (end of file or read
// error) ends the sum, as one pass through the file would have ended there.
uint32_t join_stripes(const std::vector<Stripe>& stripes)
{
    uint32_t crc = stripes[0].crc;
    for (size_t i = 1; i < stripes.size() && stripes[i - 1].done == stripes[i - 1].length; ++i)
        crc = crc_concat(crc, stripes[i].crc, stripes[i].done);
    return crc;
}

}  // namespace

CrcSpinner::CrcSpinner()
{
    winPrintf("%c\x08", twirl[0]);
}

void CrcSpinner::advance(uint64_t bytes)
{
    uint64_t steps_before = bytes_ / SPINNER_STEP;
    bytes_ += bytes;
    uint64_t steps = bytes_ / SPINNER_STEP;
    if (steps != steps_before)
        winPrintf("%c\x08", twirl[steps % 4]);
}

uint32_t file_crc(const char* path, uint64_t size_seen)
{
    int fd = dos_open_fd(path, O_RDONLY);
    if (fd < 0)
        return 0;
    FdCloser closer{fd};
    uint64_t size = size_seen > 0 ? size_seen : file_size(fd);
    std::vector<Stripe> stripes = plan_stripes(size);

    // Large files are summed in parts on several threads (this thread takes the first part and
    // turns the spinner); a part whose thread cannot be started is summed here afterwards.
    CrcSpinner spinner;
    std::atomic<uint64_t> progress{0};
    uint64_t shown = 0;
    auto show_progress = [&] {
        uint64_t now = progress.load(std::memory_order_relaxed);
        spinner.advance(now - shown);
        shown = now;
    };
    std::vector<std::thread> threads;
    std::vector<Stripe*> left_over;
    for (size_t i = 1; i < stripes.size(); ++i) {
        try {
            threads.emplace_back([&, i] { sum_stripe(fd, &stripes[i], size, &progress, [] {}); });
        } catch (const std::system_error&) {
            left_over.push_back(&stripes[i]);
        }
    }
    sum_stripe(fd, &stripes[0], size, &progress, show_progress);
    for (Stripe* stripe : left_over)
        sum_stripe(fd, stripe, size, &progress, show_progress);
    for (std::thread& thread : threads)
        thread.join();
    show_progress();
    return join_stripes(stripes);
}
