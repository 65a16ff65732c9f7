// Splits a command text into words. A word in double quotes is one word whatever it holds
// (spaces included) and is never taken for a keyword, so a quoted path cannot change what a
// command does. There is no escape for a double quote inside a quoted word.
#pragma once

#include "MciError.h"

#include <string>
#include <string_view>
#include <vector>

namespace tv::mci {

struct Word {
    std::string text;
    bool quoted = false;

    // An unquoted word equal to keyword, ignoring letter case.
    bool is(std::string_view keyword) const;
    bool operator==(const Word&) const = default;
};

struct Command {
    std::string verb; // lower case
    std::vector<Word> arguments; // the words after the verb; the first is the device, if any
};

class CommandParser {
public:
    [[nodiscard]] static base::Result<std::vector<Word>, Error> split(std::string_view text);
    [[nodiscard]] static base::Result<Command, Error> parse(std::string_view text);
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string toLower(std::string_view text);

} // namespace tv::mci
