/*
 * Turns a command text into a lower-case verb and its argument words. split() scans once from left
 * to right and gives up at the first error, returning no words; parse() takes the first word as
 * the verb and moves the rest into the command. Whether a word was quoted travels with it, so
 * later keyword tests can tell a name from a keyword.
 */
#include "CommandParser.h"

namespace tv::mci {

namespace {

    bool isBlank(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    // Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 names pass through as
    // they are.
    char lower(char c)
    {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }

} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::string toLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = lower(c);
    return result;
}

bool Word::is(std::string_view keyword) const
{
    return !quoted && equalsIgnoringCase(text, keyword);
}

base::Result<std::vector<Word>, Error> CommandParser::split(std::string_view text)
{
    std::vector<Word> words;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (at == text.size())
            break;
        if (text[at] == '\0')
            return std::unexpected(Error::ExtraCharacters);
        if (text[at] == '"') {
            std::size_t close = text.find('"', at + 1);
            if (close == std::string_view::npos)
                return std::unexpected(Error::NoClosingQuote);
            std::string_view inside = text.substr(at + 1, close - at - 1);
            // An empty quoted word or a NUL inside one is how a path with quotes of its own
            // would show up here; neither is a word any command takes.
            if (inside.empty())
                return std::unexpected(Error::MissingStringArgument);
            if (inside.find('\0') != std::string_view::npos)
                return std::unexpected(Error::ExtraCharacters);
            at = close + 1;
            // A closing quote must be followed by a blank or the end: "a"b is refused rather than
            // read as two words.
            if (at < text.size() && !isBlank(text[at]))
                return std::unexpected(Error::ExtraCharacters);
            words.push_back({ std::string(inside), true });
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !isBlank(text[end])) {
            if (text[end] == '\0')
                return std::unexpected(Error::ExtraCharacters);
            // A quote may only begin a word. So a"b lacks its partner and gives NoClosingQuote,
            // while a"b" has one and gives ExtraCharacters.
            if (text[end] == '"')
                return std::unexpected(
                    text.find('"', end + 1) == std::string_view::npos ? Error::NoClosingQuote : Error::ExtraCharacters);
            ++end;
        }
        words.push_back({ std::string(text.substr(at, end - at)), false });
        at = end;
    }
    return words;
}

base::Result<Command, Error> CommandParser::parse(std::string_view text)
{
    auto words = TV_TRY(split(text));
    if (words.empty())
        return std::unexpected(Error::MissingCommandString);
    // A quoted word never counts as a keyword, so it cannot be the verb either.
    if (words.front().quoted)
        return std::unexpected(Error::UnrecognizedCommand);
    Command command;
    command.verb = toLower(words.front().text);
    // Skipping the first word is valid because the empty list was turned away above.
    command.arguments.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
    return command;
}

} // namespace tv::mci
