// The command parser: words, quoted paths, letter case and the errors for broken quoting.
#include "mci/CommandParser.h"
#include "mci/Mci.h"

#include <gtest/gtest.h>

namespace tv::mci {
namespace {

    // Runs command strings through CommandParser and compares the resulting words, verbs,
    // arguments and error codes with fixed expectations. Two parameterized suites cover splitting,
    // one for strings that split and one for strings that must be refused; the tests after them
    // cover what parse adds on top, such as verb handling. The last tests check the helpers around
    // the parser: which paths can be put between quotes, and how error numbers turn into text.
    struct SplitCase {
        const char* text;
        std::vector<Word> words;
    };

    class SplitTest : public testing::TestWithParam<SplitCase> { };

    TEST_P(SplitTest, SplitsIntoWords)
    {
        auto words = CommandParser::split(GetParam().text);
        // Stops here on an error, because the next line dereferences the result.
        ASSERT_TRUE(words.has_value()) << toString(words.error());
        EXPECT_EQ(*words, GetParam().words);
    }

    // The flag in each word tells whether it stood in quotes. Blanks and tabs around words vanish,
    // while blanks inside quotes stay, like the two in "a'b  c.wav". An empty string is no error
    // here and gives no words.
    INSTANTIATE_TEST_SUITE_P(Commands, SplitTest,
        testing::Values(SplitCase { "record capture", { { "record", false }, { "capture", false } } },
            SplitCase { "  stop\tcapture  ", { { "stop", false }, { "capture", false } } },
            SplitCase { "save capture \"/home/u/My Recordings/take 1.wav\"",
                { { "save", false }, { "capture", false }, { "/home/u/My Recordings/take 1.wav", true } } },
            SplitCase { "open \"a'b  c.wav\" type waveaudio alias voice1",
                { { "open", false }, { "a'b  c.wav", true }, { "type", false }, { "waveaudio", false },
                    { "alias", false }, { "voice1", false } } },
            SplitCase { "\"x\"", { { "x", true } } }, SplitCase { "", {} }));

    struct ErrorCase {
        const char* text;
        Error error;
    };

    class SplitErrorTest : public testing::TestWithParam<ErrorCase> { };

    // A quote in the middle of a word opens a quoted part too, so a"b lacks its closing quote.
    // Text straight after a closing quote is ExtraCharacters, and an empty pair of quotes is
    // MissingStringArgument, at the end of the command or before it.
    TEST_P(SplitErrorTest, RefusesBrokenQuoting)
    {
        auto words = CommandParser::split(GetParam().text);
        ASSERT_FALSE(words.has_value());
        EXPECT_EQ(words.error(), GetParam().error) << GetParam().text;
    }

    // Each is what a path holding a double quote turns into once it is put between quotes.
    INSTANTIATE_TEST_SUITE_P(Quotes, SplitErrorTest,
        testing::Values(ErrorCase { "save capture \"/tmp/take.wav", Error::NoClosingQuote },
            ErrorCase { "save capture \"a\"b\"", Error::ExtraCharacters },
            ErrorCase { "save capture \"a\"\"", Error::ExtraCharacters },
            ErrorCase { "save capture \"x\" wait \"\"", Error::MissingStringArgument },
            ErrorCase { "save capture a\"b", Error::NoClosingQuote },
            ErrorCase { "save capture a\"b c\"", Error::ExtraCharacters },
            ErrorCase { "save capture \"\"", Error::MissingStringArgument }));

    TEST(ParseTest, VerbIsLowerCasedAndKeywordsIgnoreCaseButQuotedWordsAreNeverKeywords)
    {
        auto command = CommandParser::parse("OPEN \"new\" TYPE WaveAudio ALIAS Capture");
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->verb, "open");
        // The verb is not counted: "new", TYPE, WaveAudio, ALIAS and Capture make five.
        ASSERT_EQ(command->arguments.size(), 5u);
        // The text matches, but the word was quoted, so it can name a file called new without
        // being taken for the keyword.
        EXPECT_FALSE(command->arguments[0].is("new"));
        EXPECT_TRUE(command->arguments[1].is("type"));
        EXPECT_TRUE(command->arguments[2].is("waveaudio"));
        // Lower-casing stops at the verb; an argument keeps its letters, and is() ignores their
        // case when comparing.
        EXPECT_EQ(command->arguments[4].text, "Capture");
    }

    TEST(ParseTest, EmptyAndQuotedVerbsAreRefused)
    {
        // Blanks alone split into no words without an error, so it is parse that reports the
        // missing command.
        EXPECT_EQ(CommandParser::parse("   ").error(), Error::MissingCommandString);
        EXPECT_EQ(CommandParser::parse("\"record\" capture").error(), Error::UnrecognizedCommand);
        // The length is given because a plain C string would end at the NUL: 6 letters, the NUL
        // and 7 letters make 14.
        EXPECT_EQ(CommandParser::parse(std::string_view("record\0capture", 14)).error(), Error::ExtraCharacters);
    }

    TEST(QuotablePathTest, RefusesWhatCannotBeQuoted)
    {
        EXPECT_TRUE(isQuotablePath("/home/u/My Recordings/take 1.wav"));
        EXPECT_TRUE(isQuotablePath("/tmp/it's.wav"));
        EXPECT_FALSE(isQuotablePath(""));
        EXPECT_FALSE(isQuotablePath("/tmp/say \"hi\".wav"));
        EXPECT_FALSE(isQuotablePath("/tmp/two\nlines.wav"));
        // The explicit length of 12 again carries the NUL and the five characters after it into
        // the check.
        EXPECT_FALSE(isQuotablePath(std::string_view("/tmp/a\0b.wav", 12)));
        EXPECT_EQ(quotePath("/tmp/a b.wav"), "\"/tmp/a b.wav\"");
    }

    TEST(ErrorTextTest, PrintsNameAndNumber)
    {
        EXPECT_EQ(toString(Error::FileNotFound), "MCIERR_FILE_NOT_FOUND (275)");
        EXPECT_EQ(errorLabel(MCIERR_WAVE_INPUTSUNSUITABLE), "MCIERR_WAVE_INPUTSUNSUITABLE (328)");
        // A number without a name still shows up in the label, so it is not lost from a message.
        EXPECT_EQ(errorLabel(12345u), "MCIERR_UNKNOWN (12345)");
        // Eight bytes hold seven characters and the terminating NUL, hence "The fil". A shortened
        // text still counts as success; the call fails for a number without a text, as with 1
        // below.
        char buffer[8];
        EXPECT_TRUE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, "The fil");
        EXPECT_FALSE(mciGetErrorStringA(1, buffer, sizeof buffer));
    }

} // namespace
} // namespace tv::mci
