// --drive: DOS drive letters of an imported configuration mapped to Linux directories.
#pragma once

#include <map>
#include <string>

class DriveMap {
public:
    // Adds a mapping given as "C=/srv/fido" (any letter case). Returns false, adding nothing,
    // when the text is not one letter, '=' and a non-empty directory.
    bool add(const std::string& mapping);
    // True when `path` begins with a drive letter and ':' and that drive has a mapping.
    bool maps(const std::string& path) const;
    // `path` with a mapped drive prefix replaced by its directory and every '\' turned into
    // '/' ("C:\FIDO\IN" with C=/srv/fido gives "/srv/fido/FIDO/IN"); any other path unchanged.
    std::string rewrite(const std::string& path) const;

private:
    std::map<char, std::string> dirs_;  // by upper-case letter, without trailing '/'
};
