#include "dosfs/dir_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <list>
#include <unordered_map>

#include "dosfs/dir_times.h"
#include "dosfs/dos_file.h"
#include "dosfs/name_table.h"

namespace {

// How many listings, and names in them, are kept at most: the area directories of a toss, at
// a few MiB.
constexpr std::size_t KEPT_LISTINGS = 4096;
constexpr std::size_t KEPT_NAMES = 100'000;
// How much older than the reading the directory's time must be for the listing to be
// trusted where times can be shared by changes: a few ticks of a file system with fine time
// stamps, or the two seconds of one that keeps whole seconds or less.
constexpr long FINE_MARGIN_NS = 50'000'000;
constexpr long COARSE_MARGIN_NS = 2'000'000'000;

// What identifies a directory's state: a change of its names changes its times.
struct DirState {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};
};

DirState state_of(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
}

bool same_time(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_state(const DirState& a, const DirState& b)
{
    return a.dev == b.dev && a.ino == b.ino && same_time(a.mtime, b.mtime) &&
           same_time(a.ctime, b.ctime);
}

struct Listing {
    std::string dir;
    DirState state;
    NameTable names;
};

std::list<Listing> listings;  // most recently looked up first
std::unordered_map<std::string, std::list<Listing>::iterator> listing_of;
std::size_t kept_names = 0;

void forget(std::list<Listing>::iterator listing)
{
    kept_names -= listing->names.size();
    listing_of.erase(listing->dir);
    listings.erase(listing);
}

// Drops the least recently used listings while more than the limits are kept.
void keep_within_limits()
{
    while (listings.size() > 1 && (listings.size() > KEPT_LISTINGS || kept_names > KEPT_NAMES))
        forget(std::prev(listings.end()));
}

long long nanoseconds(const timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Whether a listing of the directory `dir` with status `st`, read now, can answer later
// lookups: its times must show any change made from now on.
bool can_be_trusted(const std::string& dir, const struct stat& st)
{
    if (times_show_later_changes(dir, st.st_dev))
        return true;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long margin = st.st_mtim.tv_nsec == 0 ? COARSE_MARGIN_NS : FINE_MARGIN_NS;
    long long newest = std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim));
    return newest + margin < nanoseconds(now);
}

// Reads the names of `dir`; false when it cannot be read.
bool read_names(const std::string& dir, NameTable* names)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    while (const dirent* e = readdir(d))
        names->add(e->d_name);
    closedir(d);
    return true;
}

// Looks `name` up in the directory as it is read, for a listing that could not be kept.
std::optional<std::string> scan_for(const std::string& dir, const std::string& name)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = readdir(d)) {
        std::string_view entry = e->d_name;
        if (dos_name_equal(entry, name) && (!best || entry < std::string_view(*best)))
            best = std::string(entry);
    }
    closedir(d);
    return best;
}

// Reads the directory into a listing, which is kept; null when it cannot be read.
const Listing* read_listing(const std::string& dir, const struct stat& st)
{
    Listing listing{dir, state_of(st), {}};
    if (!read_names(dir, &listing.names))
        return nullptr;
    kept_names += listing.names.size();
    listings.push_front(std::move(listing));
    listing_of[dir] = listings.begin();
    keep_within_limits();
    return &listings.front();
}

std::list<Listing>::iterator kept_listing(const std::string& dir)
{
    auto found = listing_of.find(dir);
    return found == listing_of.end() ? listings.end() : found->second;
}

// The kept listing of `dir` with status `st` when it is still valid, else nothing (and it is
// no longer kept).
const Listing* valid_listing(const std::string& dir, const struct stat& st)
{
    auto kept = kept_listing(dir);
    if (kept == listings.end())
        return nullptr;
    if (same_state(kept->state, state_of(st))) {
        listings.splice(listings.begin(), listings, kept);
        return &listings.front();
    }
    forget(kept);
    return nullptr;
}

// Takes `gone` out of and puts `came` into `names` (it may be there already: a rename or an
// open replaced it); false when `gone` is not there, so the listing was out of date.
bool apply_change(NameTable* names, std::string_view gone, std::string_view came)
{
    if (!gone.empty() && !names->remove(gone))
        return false;
    if (!came.empty() && !names->contains_exactly(came))
        names->add(came);
    return true;
}

// Whether the change leaves `names` as they are.
bool changes_nothing(const NameTable& names, std::string_view gone, std::string_view came)
{
    return gone.empty() && (came.empty() || names.contains_exactly(came));
}

// The directory of the entry `path` as the file layer names it in lookups: "" for none, "/"
// for the root, else without a trailing '/'.
std::string directory_of(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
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
        if (!can_be_trusted(dir, st))
            return scan_for(dir, name);
        listing = read_listing(dir, st);
        if (!listing)
            return std::nullopt;
    }
    return listing->names.first_match(name);
}

bool kept_listing_lacks(const std::string& dir, std::string_view name)
{
    auto kept = kept_listing(dir);
    return kept != listings.end() && !kept->names.first_match(name);
}

DirChange::DirChange(const std::string& entry_path)
    : dir_(directory_of(entry_path)), name_(entry_path.substr(entry_path.rfind('/') + 1))
{
    auto kept = kept_listing(dir_);
    if (kept == listings.end())
        return;
    // Where changes can share a time, the change cannot be told from another program's.
    tracked_ = times_show_later_changes(dir_, kept->state.dev) &&
               stat(dir_.empty() ? "." : dir_.c_str(), &before_) == 0 &&
               same_state(kept->state, state_of(before_));
    if (!tracked_)
        forget(kept);
}

void DirChange::done(std::string_view gone, std::string_view came)
{
    if (!tracked_)
        return;
    tracked_ = false;
    auto kept = kept_listing(dir_);
    if (kept == listings.end())
        return;
    struct stat after;
    bool usable = stat(dir_.empty() ? "." : dir_.c_str(), &after) == 0 &&
                  same_state(kept->state, state_of(before_)) && after.st_dev == before_.st_dev &&
                  after.st_ino == before_.st_ino;
    if (usable && same_state(state_of(after), state_of(before_))) {
        // Times that do not show a change of the names are shared by changes.
        if (changes_nothing(kept->names, gone, came))
            return;
        note_shared_time(after.st_dev);
        usable = false;
    }
    std::size_t names_before = kept->names.size();
    bool applied = usable && times_show_later_changes(dir_, after.st_dev) &&
                   apply_change(&kept->names, gone, came);
    kept_names = kept_names - names_before + kept->names.size();
    if (!applied) {
        forget(kept);
        return;
    }
    kept->state = state_of(after);
    keep_within_limits();
}

DirRename::DirRename(const std::string& from, const std::string& to) : source_(from)
{
    if (directory_of(to) == source_.dir())
        came_ = to.substr(to.rfind('/') + 1);
    else
        target_.emplace(to);
}

void DirRename::done()
{
    if (target_) {
        source_.removed();
        target_->added();
    } else {
        source_.done(source_.name(), came_);
    }
}
