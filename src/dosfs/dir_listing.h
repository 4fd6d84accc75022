// Case-insensitive name lookup in a directory, with recent listings kept for reuse.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

// The first entry of `dir` ("" is the current directory) in byte order that equals `name`
// without regard to case, or nothing when there is none or `dir` cannot be read.
//
// A listing read once answers later lookups in the same directory while the directory's
// identity, modification and change times stay as they were when it was read. It is kept only
// when those times will show any later change: on a file system whose times are given at
// a finer grain once they have been read (see dir_times.h), or when they were already older
// than the clock's tick at the reading (a change within the same tick would leave them as
// they are). `dir_st`, when given, is the directory's stat just taken by the caller, which
// spares one.
std::optional<std::string> dir_name_lookup(const std::string& dir, const std::string& name,
                                           const struct stat* dir_st = nullptr);

// True when a listing of `dir` is kept and holds no name equal to `name` without regard to
// case. The listing is not checked against the directory: this only tells that a lookup in it
// is likely to find nothing, so that a caller can spare the stat of the name as given and
// go straight to dir_name_lookup, which checks the listing.
bool kept_listing_lacks(const std::string& dir, std::string_view name);

// A change that this process makes to the names of one directory, so that a kept listing of
// it stays in use without reading the directory again. Made right before the call that
// changes the directory, with the real path of the entry it changes; done() right after that
// call succeeded. When no listing of the directory is kept, it costs nothing; else one stat
// before and one after the change. The listing stays only when the directory was unchanged
// right before and its times show the change afterwards; else it is dropped and the next
// lookup reads the directory again. A change by another program in the microseconds between
// those two stats is missed, as it is between any lookup and the call that follows it.
class DirChange {
public:
    explicit DirChange(const std::string& entry_path);
    // The entry's name went away (removed) or came into being (added).
    void removed() { done(name_, {}); }
    void added() { done({}, name_); }
    // One name of the directory went away and another came (a rename within it); either may
    // be empty.
    void done(std::string_view gone, std::string_view came);
    const std::string& dir() const { return dir_; }
    const std::string& name() const { return name_; }

private:
    std::string dir_;
    std::string name_;
    bool tracked_ = false;  // a kept listing of the directory was valid right before
    struct stat before_ {};
};

// The changes of a rename of the real path `from` to the real path `to`: one DirChange in each
// directory, or one for both names when they are in the same directory.
class DirRename {
public:
    DirRename(const std::string& from, const std::string& to);
    // After the rename succeeded.
    void done();

private:
    DirChange source_;
    std::optional<DirChange> target_;  // when `to` is in another directory
    std::string came_;                 // the new name, when it is in the same one
};
