// Faults in a node description or in a database file, reported with their place.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// Where a value stands: the file, its line (0 when none applies) and the key path
// ("area.name"; empty when none applies).
struct Where {
    Where(std::string file_name, int line_number = 0, std::string key_path = "")
        : file(std::move(file_name)), line(line_number), key(std::move(key_path))
    {
    }
    std::string file;
    int line;
    std::string key;
};

// The fault `text` at `where`; what() is "file:line: key: text", parts that do not apply left out.
class InputError : public std::runtime_error {
public:
    InputError(const Where& where, const std::string& text);
};
