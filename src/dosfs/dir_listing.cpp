#include "dosfs/dir_listing.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <list>
#include <unordered_map>

#include "dosfs/dir_watch.h"
#include "dosfs/name_table.h"
#include "system/char_case.h"

namespace {

// How many listings, and names in them, are kept at most: the area directories of a toss, at
// a few MiB.
constexpr std::size_t KEPT_LISTINGS = 4096;
constexpr std::size_t KEPT_NAMES = 100'000;

struct Listing {
    std::string dir;
    dev_t dev = 0;  // the directory the path named when it was read
    ino_t ino = 0;
    int watch = -1;
    NameTable names;
};

using Kept = std::list<Listing>::iterator;

std::list<Listing> listings;  // most recently looked up first
// Hashes a directory's path as a string or a view of one, so that a lookup by a part of a
// longer path copies nothing.
struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const
    {
        return std::hash<std::string_view>{}(path);
    }
};
std::unordered_map<std::string, Kept, PathHash, std::equal_to<>> listing_of;
// The listings each watch follows: one, or more where several paths name one directory.
std::unordered_multimap<int, Kept> listings_of_watch;
std::size_t kept_names = 0;

// Drops the kept listing; its watch goes when no other listing needs it.
void forget(Kept listing)
{
    kept_names -= listing->names.size();
    listing_of.erase(listing->dir);
    auto [first, end] = listings_of_watch.equal_range(listing->watch);
    for (auto it = first; it != end; ++it)
        if (it->second == listing) {
            listings_of_watch.erase(it);
            break;
        }
    if (listings_of_watch.count(listing->watch) == 0)
        remove_dir_watch(listing->watch);
    listings.erase(listing);
}

void forget_all()
{
    while (!listings.empty())
        forget(listings.begin());
}

// Drops the least recently used listings while more than the limits are kept.
void keep_within_limits()
{
    while (listings.size() > 1 && (listings.size() > KEPT_LISTINGS || kept_names > KEPT_NAMES))
        forget(std::prev(listings.end()));
}

// Carries one event of the watches into the listings it concerns. A name may come that is
// there already, or go that is not, for the events of changes made before a listing was read:
// the last event of each name tells whether it is there.
void apply(const DirEvent& event)
{
    if (event.kind == DirEventKind::all_lost) {
        forget_all();
        return;
    }
    auto [first, end] = listings_of_watch.equal_range(event.watch);
    if (first == end)
        return;
    if (event.kind == DirEventKind::lost) {
        // Each forget() changes the range, so it is looked up again.
        for (auto it = first; it != listings_of_watch.end();
             it = listings_of_watch.find(event.watch))
            forget(it->second);
        return;
    }
    for (auto it = first; it != end; ++it) {
        NameTable& names = it->second->names;
        if (event.kind == DirEventKind::came && !names.contains_exactly(event.name)) {
            names.add(event.name);
            ++kept_names;
        } else if (event.kind == DirEventKind::went && names.remove(event.name)) {
            --kept_names;
        }
    }
}

// Brings every kept listing up to date with the changes made since the last lookup.
void follow_changes()
{
    read_dir_events(apply);
    keep_within_limits();
}

// Calls `each` with every name in `dir`; false when it cannot be read. The entries are read
// with getdents64 on a plain descriptor: opendir() would add an fstat to each reading.
template <typename Each>
bool for_each_name(const std::string& dir, Each each)
{
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    alignas(dirent64) char buffer[32768];
    ssize_t got;
    while ((got = getdents64(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            each(std::string_view(e->d_name));
            at += e->d_reclen;
        }
    }
    int saved = errno;
    close(fd);
    errno = saved;
    return got == 0;
}

// Reads the names of `dir`; false when it cannot be read.
bool read_names(const std::string& dir, NameTable* names)
{
    return for_each_name(dir, [&](std::string_view name) { names->add(name); });
}

// Looks `name` up in the directory as it is read, where no listing can be kept.
std::optional<std::string> scan_for(const std::string& dir, const std::string& name)
{
    std::optional<std::string> best;
    bool read = for_each_name(dir, [&](std::string_view entry) {
        if (same_text_any_case(entry, name) && (!best || entry < std::string_view(*best)))
            best = std::string(entry);
    });
    return read ? best : std::nullopt;
}

// A watch on `dir` of the device `dev`, or -1. Where the system has no watch left, the least
// recently used listing gives up its own.
int watch_for(const std::string& dir, dev_t dev)
{
    int watch = add_dir_watch(dir, dev);
    if (watch < 0 && errno == ENOSPC && !listings.empty()) {
        forget(std::prev(listings.end()));
        watch = add_dir_watch(dir, dev);
    }
    return watch;
}

// Reads the directory `dir` with status `st` into a listing, which is kept; null when it
// cannot be watched or read. The watch comes first, so that no change made after the reading
// goes unseen.
const Listing* read_listing(const std::string& dir, const struct stat& st)
{
    int watch = watch_for(dir, st.st_dev);
    if (watch < 0)
        return nullptr;
    Listing listing{dir, st.st_dev, st.st_ino, watch, {}};
    if (!read_names(dir, &listing.names)) {
        if (listings_of_watch.count(watch) == 0)
            remove_dir_watch(watch);
        return nullptr;
    }
    kept_names += listing.names.size();
    listings.push_front(std::move(listing));
    listing_of[dir] = listings.begin();
    listings_of_watch.emplace(watch, listings.begin());
    keep_within_limits();
    return &listings.front();
}

Kept kept_listing(std::string_view dir)
{
    auto found = listing_of.find(dir);
    return found == listing_of.end() ? listings.end() : found->second;
}

// The kept listing of `dir` with status `st` when the path still names the directory it was
// read from, else nothing (and it is no longer kept).
const Listing* valid_listing(const std::string& dir, const struct stat& st)
{
    Kept kept = kept_listing(dir);
    if (kept == listings.end())
        return nullptr;
    if (kept->dev == st.st_dev && kept->ino == st.st_ino) {
        listings.splice(listings.begin(), listings, kept);
        return &listings.front();
    }
    forget(kept);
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
    follow_changes();
    const Listing* listing = valid_listing(dir, st);
    if (!listing)
        listing = read_listing(dir, st);
    if (!listing)
        return scan_for(dir, name);
    return listing->names.first_match(name);
}

bool kept_listing_lacks(std::string_view dir, std::string_view name)
{
    Kept kept = kept_listing(dir);
    return kept != listings.end() && !kept->names.has_match(name);
}

void limit_watched_dirs(std::size_t most)
{
    follow_changes();
    forget_all();
    limit_dir_watches(most);
}
