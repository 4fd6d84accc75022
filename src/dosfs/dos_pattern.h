// DOS file name patterns, matched against real (long) names without regard to case.
#pragma once

// True when `name` matches `pattern`: '*' matches any run of characters (dots included), '?'
// exactly one, every other character itself in either (ASCII) case. As under DOS, a pattern
// ending in ".*" also matches names without a dot ("*.*" matches every name, "FOO.*" matches
// "FOO"), and a pattern ending in a lone "." matches only names without a dot ("*." finds
// "README" but not "A.TXT").
bool dos_pattern_match(const char* pattern, const char* name);
