// A fresh temporary directory for one test, removed with everything in it afterwards.
#pragma once

#include <set>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // `path()` joined with a relative name.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes `content` to the file `path` (binary, exactly these bytes); fails the test on error.
void write_file(const std::string& path, const std::string& content);
// The whole content of the file `path`, or "" when it cannot be read.
std::string read_file(const std::string& path);
// The lines of `text` split at `line_end` (CR LF for a TIC, LF for a flow file); a last line
// without line end counts too.
std::vector<std::string> split_lines(const std::string& text, const std::string& line_end);
// The names in the directory `dir`, exactly as on disk.
std::set<std::string> names_in(const std::string& dir);
// The names in `dir` that a rewrite of `file` through a temporary file leaves: "<file>.~" and
// six characters.
std::set<std::string> temp_files_of(const std::string& dir, const std::string& file);
// True when `path` exists (exact name, no case folding).
bool file_exists(const std::string& path);
