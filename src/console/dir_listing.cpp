#include "console/dir_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <list>
#include <vector>

#include "console/dos_file.h"

namespace {

// Directories whose listings are kept; a toss works in a few at a time.
constexpr std::size_t KEPT_LISTINGS = 8;
// How much older than the reading the directory's time must be for the listing to be
// trusted: a few ticks of a file system with fine time stamps, or the two seconds of one
// that keeps whole seconds or less.
constexpr long FINE_MARGIN_NS = 50'000'000;
constexpr long COARSE_MARGIN_NS = 2'000'000'000;

struct Listing {
    std::string dir;
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    bool trusted = false;
    std::vector<std::string> names;
};

std::list<Listing> listings;  // most recently used first

long long nanoseconds(const timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool same_time(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Reads the directory into `listing`; false when it cannot be read.
bool read_listing(const std::string& dir, const struct stat& st, Listing* listing)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    listing->dir = dir;
    listing->dev = st.st_dev;
    listing->ino = st.st_ino;
    listing->mtime = st.st_mtim;
    long margin = st.st_mtim.tv_nsec == 0 ? COARSE_MARGIN_NS : FINE_MARGIN_NS;
    listing->trusted = nanoseconds(st.st_mtim) + margin < nanoseconds(now);
    listing->names.clear();
    while (const dirent* e = readdir(d))
        listing->names.emplace_back(e->d_name);
    closedir(d);
    return true;
}

// The kept listing of `dir` when it is still valid, else a freshly read one (kept when it
// can be trusted later); null when the directory cannot be read.
const Listing* current_listing(const std::string& dir, Listing* scratch)
{
    struct stat st;
    if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    auto kept = std::find_if(listings.begin(), listings.end(),
                             [&](const Listing& l) { return l.dir == dir; });
    if (kept != listings.end()) {
        if (kept->trusted && kept->dev == st.st_dev && kept->ino == st.st_ino &&
            same_time(kept->mtime, st.st_mtim)) {
            listings.splice(listings.begin(), listings, kept);
            return &listings.front();
        }
        listings.erase(kept);
    }
    if (!read_listing(dir, st, scratch))
        return nullptr;
    if (!scratch->trusted)
        return scratch;
    listings.push_front(std::move(*scratch));
    if (listings.size() > KEPT_LISTINGS)
        listings.pop_back();
    return &listings.front();
}

}  // namespace

std::optional<std::string> dir_name_lookup(const std::string& dir, const std::string& name)
{
    Listing scratch;
    const Listing* listing = current_listing(dir, &scratch);
    if (!listing)
        return std::nullopt;
    const std::string* best = nullptr;
    for (const std::string& entry : listing->names)
        if (dos_name_equal(entry, name) && (!best || entry < *best))
            best = &entry;
    if (!best)
        return std::nullopt;
    return *best;
}
