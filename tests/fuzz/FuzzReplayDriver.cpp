// Runs a libFuzzer-style target without libFuzzer: every file of the corpus folders given on the
// command line, then a bounded number of deterministic mutations of them (bit flips, truncation,
// byte insertion, splicing), so a short fuzz run is part of every test run.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// The target to run, defined by the program this driver is linked into. Its return value is not
// used.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty input rather than an error.
Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void runOne(const Bytes& input)
{
    // A copy of exactly the input's size, so reads past the end are caught by AddressSanitizer.
    std::vector<std::uint8_t> exact(input);
    // An empty input is passed as a null pointer with size 0, so the target must not touch the
    // data before looking at the size.
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

// Applies one to four random steps to its own copy of the input. Steps that need existing bytes do
// nothing when there are too few, so the result can equal the seed.
Bytes mutate(Bytes input, const std::vector<Bytes>& corpus, std::mt19937& random)
{
    // Gives a number from 0 to bound - 1. Bound 0 is caught first, because bound - 1 would wrap to
    // the largest value.
    auto pick = [&](std::size_t bound) { return bound == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); };
    int steps = 1 + static_cast<int>(pick(4));
    for (int step = 0; step < steps; ++step) {
        switch (pick(6)) {
        case 0:
            if (!input.empty())
                input[pick(input.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
            break;
        case 1:
            if (!input.empty())
                input.resize(pick(input.size()));
            break;
        case 2:
            // size + 1 positions, so a byte can also be added at the very end.
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(pick(input.size() + 1)), static_cast<std::uint8_t>(pick(256)));
            break;
        case 3:
            if (!input.empty())
                input[pick(input.size())] = static_cast<std::uint8_t>(std::array<int, 6> { 0, 0xff, 0x7f, 0x80, 1, 0xfe }[pick(6)]);
            break;
        case 4:
            if (!corpus.empty()) {
                const Bytes& other = corpus[pick(corpus.size())];
                std::size_t at = pick(input.size() + 1);
                std::size_t from = pick(other.size() + 1);
                // Keeps the first bytes and appends the tail of another input: abcd cut at 2 and
                // wxyz taken from 3 give abz.
                input.resize(at);
                input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
            }
            break;
        default:
            if (input.size() >= 4) {
                // Leaves room for four bytes: with size 4 the only offset is 0.
                std::size_t at = pick(input.size() - 3);
                std::uint32_t value = static_cast<std::uint32_t>(random());
                std::memcpy(&input[at], &value, 4);
            }
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    long iterations = 20000;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument.rfind("--iterations=", 0) == 0) {
            // Skips the 13 characters of the option name; text that is not a number makes stol
            // throw.
            iterations = std::stol(argument.substr(13));
            continue;
        }
        std::filesystem::path path(argument);
        if (std::filesystem::is_directory(path)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            // Directory order is unspecified, and the seed of each mutation is chosen by position,
            // so sorting keeps runs repeatable.
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
                corpus.push_back(readFile(file));
        } else if (std::filesystem::is_regular_file(path)) {
            corpus.push_back(readFile(path));
        }
    }
    for (const Bytes& input : corpus)
        runOne(input);
    std::mt19937 random(20261222);
    Bytes empty;
    for (long i = 0; i < iterations; ++i) {
        // Takes the inputs in turn, or mutates an empty one when there is no corpus.
        const Bytes& seed = corpus.empty() ? empty : corpus[static_cast<std::size_t>(i) % corpus.size()];
        runOne(mutate(seed, corpus, random));
    }
    std::printf("fuzz replay: %zu corpus inputs, %ld mutations, no crash\n", corpus.size(), iterations);
    return 0;
}
