#include "dosfs/dir_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <list>
#include <string_view>
#include <vector>

#include "dosfs/dos_file.h"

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

// Whether a listing of a directory with status `st`, read now, can answer later lookups: its
// time must already be older than a change made from now on could leave it.
bool can_be_trusted(const struct stat& st)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long margin = st.st_mtim.tv_nsec == 0 ? COARSE_MARGIN_NS : FINE_MARGIN_NS;
    return nanoseconds(st.st_mtim) + margin < nanoseconds(now);
}

// The first of the names offered in byte order that equals `name` without regard to case.
class FirstMatch {
public:
    explicit FirstMatch(const std::string& name) : name_(name) {}
    void offer(std::string_view entry)
    {
        if (dos_name_equal(entry, name_) && (!best_ || entry < std::string_view(*best_)))
            best_ = std::string(entry);
    }
    const std::optional<std::string>& result() const { return best_; }

private:
    const std::string& name_;
    std::optional<std::string> best_;
};

// Reads the directory into a listing, which is kept; null when it cannot be read.
const Listing* read_listing(const std::string& dir, const struct stat& st)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return nullptr;
    Listing listing;
    listing.dir = dir;
    listing.dev = st.st_dev;
    listing.ino = st.st_ino;
    listing.mtime = st.st_mtim;
    while (const dirent* e = readdir(d))
        listing.names.emplace_back(e->d_name);
    closedir(d);
    listings.push_front(std::move(listing));
    if (listings.size() > KEPT_LISTINGS)
        listings.pop_back();
    return &listings.front();
}

// Looks `name` up in the directory as it is read, for a listing that could not be kept.
std::optional<std::string> scan_for(const std::string& dir, const std::string& name)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return std::nullopt;
    FirstMatch match(name);
    while (const dirent* e = readdir(d))
        match.offer(e->d_name);
    closedir(d);
    return match.result();
}

// The kept listing of `dir` with status `st` when it is still valid, else nothing (and it is
// no longer kept).
const Listing* valid_listing(const std::string& dir, const struct stat& st)
{
    auto kept = std::find_if(listings.begin(), listings.end(),
                             [&](const Listing& l) { return l.dir == dir; });
    if (kept == listings.end())
        return nullptr;
    if (kept->dev == st.st_dev && kept->ino == st.st_ino && same_time(kept->mtime, st.st_mtim)) {
        listings.splice(listings.begin(), listings, kept);
        return &listings.front();
    }
    listings.erase(kept);
    return nullptr;
}

}  // namespace

std::optional<std::string> dir_name_lookup(const std::string& dir, const std::string& name,
                                           const struct stat* dir_st)
{
    struct stat st;
    if (dir_st)
        st = *dir_st;
    else if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0)
        return std::nullopt;
    if (!S_ISDIR(st.st_mode))
        return std::nullopt;
    const Listing* listing = valid_listing(dir, st);
    if (!listing) {
        if (!can_be_trusted(st))
            return scan_for(dir, name);
        listing = read_listing(dir, st);
        if (!listing)
            return std::nullopt;
    }
    FirstMatch match(name);
    for (const std::string& entry : listing->names)
        match.offer(entry);
    return match.result();
}
