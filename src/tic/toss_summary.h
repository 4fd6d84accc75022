// The line that tells what a toss did: files tossed (and their bytes), areas, systems sent to,
// TICs tossed again, TICs that failed or wait, and how long it took.
#pragma once

#include <optional>
#include <set>
#include <string>

// What a toss has done so far.
struct TossSummary {
    int tossed = 0;                 // TICs whose file was accepted
    long long bytes = 0;            // the sizes of those files
    std::set<std::string> areas;    // the areas they went into
    std::set<std::string> systems;  // the addresses they were sent to
    std::optional<int> retossed;    // .BAD TICs given their TIC name back; none without retoss
    int bad = 0;                    // TICs that failed a check (renamed .BAD)
    int waiting = 0;                // TICs left to wait for their files
};

// A size as a sysop reads it: "1 byte", "512 bytes", then one decimal in KB, MB or GB (of 1024).
std::string size_text(long long bytes);

// "Tossed 12 files (3.4 MB) in 2 areas, sent to 5 systems; 1 bad, 1 waiting; 0.4 s", with
// "2 retossed, " before the bad ones when the toss was a retoss.
std::string summary_line(const TossSummary& summary, double seconds);
