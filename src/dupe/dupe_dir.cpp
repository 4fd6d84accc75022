/*
 * Keeps the listing of one directory in memory, so that dupe files are found in any letter case
 * without a new scan. locate_dupe_file fills it on first use or when asked about another
 * directory. note_dupe_file_created must follow the creation of a file, or later lookups go on
 * reporting it as absent. clear_dupe_leftovers scans the disk itself and leaves the listing alone.
 */
#include "dupe/dupe_dir.h"

#include <map>
#include <set>

#include "dosfs/dos_path.h"
#include "dosfs/dos_resolve.h"
#include "dosfs/find.h"
#include "dosfs/replacement_file.h"
#include "system/char_case.h"

namespace {

struct DupeDirectory {
    std::string dir;                           // as configured
    std::string real;                          // as the file layer resolves it
    std::map<std::string, std::string> names;  // folded name -> smallest real name
};

DupeDirectory known;
// Tells "nothing read yet" from a listing of a directory configured as an empty name, which would
// equal the initial `known.dir`.
bool read_once = false;

std::string folded(const std::string& name)
{
    std::string out = name;
    // The cast to unsigned char keeps bytes above 7Fh from reaching charLow as negative numbers.
    for (char& c : out)
        c = static_cast<char>(charLow(static_cast<unsigned char>(c)));
    return out;
}

void add_name(const std::string& name)
{
    // NEWS.DUP and news.dup share one key; the smaller in byte order, NEWS.DUP, wins whatever
    // order the directory lists them in.
    auto [it, added] = known.names.try_emplace(folded(name), name);
    if (!added && name < it->second)
        it->second = name;
}

// The dupe file whose rewrite left the temporary file `name`, or "" when `name` is none.
std::string rewritten_dupe_file(const std::string& name)
{
    // "<name>.DUP" + ".~" + six characters of mkstemp.
    constexpr std::size_t TEMP_TAIL = 8;
    // "NEWS.DUP.~a1B2c3" has 16 characters: the last 8 start with ".~", and the first 8 are the
    // dupe file's name.
    if (name.size() <= TEMP_TAIL || name.compare(name.size() - TEMP_TAIL, 2, ".~") != 0)
        return "";
    std::string file = name.substr(0, name.size() - TEMP_TAIL);
    return file.size() > 4 && folded(file.substr(file.size() - 4)) == ".dup" ? file : "";
}

void read_directory(const std::string& dir)
{
    known = DupeDirectory{dir, dos_resolve(dir), {}};
    read_once = true;
    for (const std::string& name : find_file_names(dir, "*.*"))
        add_name(name);
}

std::string joined(const std::string& real_dir, const std::string& name)
{
    if (real_dir.empty())
        return name;
    return real_dir.back() == '/' ? real_dir + name : real_dir + "/" + name;
}

}  // namespace

int clear_dupe_leftovers(const std::string& dir)
{
    // A set, because one dupe file may have left several temporary files and its leftovers are
    // removed in one call.
    std::set<std::string> rewritten;
    for (const std::string& name : find_file_names(dir, "*.*"))
        if (std::string file = rewritten_dupe_file(name); !file.empty())
            rewritten.insert(file);
    int removed = 0;
    for (const std::string& file : rewritten)
        removed += remove_replacement_leftovers(path_joined(dir, file));
    return removed;
}

DosPath locate_dupe_file(const std::string& dir, const std::string& name)
{
    if (!read_once || known.dir != dir)
        read_directory(dir);
    auto it = known.names.find(folded(name));
    if (it == known.names.end())
        return DosPath{joined(known.real, name), false};
    // The path carries the spelling found on disk, whereas a file not found above keeps the
    // caller's spelling.
    return DosPath{joined(known.real, it->second), true};
}

void note_dupe_file_created(const DosPath& file)
{
    add_name(std::string(path_name(file.real)));
}
