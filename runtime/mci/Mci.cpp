/*
 * Puts a string-command interface in front of the shared CommandService instance. Both send
 * functions end in the same path: the service runs the command, its reply is copied into the
 * caller's buffer, and the outcome becomes an error number. The descriptor and back end functions
 * act on that same instance.
 */
#include "Mci.h"

#include "AlsaBackend.h"
#include "CommandService.h"
#include "SimulatedBackend.h"

#include <cstring>

namespace tv::mci {

namespace {

    bool writeReply(std::string_view text, char* reply, std::uint32_t replyLength)
    {
        // A caller that gives no buffer wants no reply, so this does not count as an overflow.
        if (!reply || replyLength == 0)
            return true;
        // One byte is kept for the NUL: "12345" into 4 bytes leaves "123" and returns false.
        std::size_t count = std::min<std::size_t>(text.size(), replyLength - 1);
        std::memcpy(reply, text.data(), count);
        reply[count] = '\0';
        return count == text.size();
    }

} // namespace

std::uint32_t mciSendString(std::string_view command, char* reply, std::uint32_t replyLength)
{
    std::string text;
    const auto ran = CommandService::instance().run(command, text);
    Error result = ran ? Error::None : ran.error();
    // The command has already run by now, so an overflow means a cut reply, not a command without
    // effect. An error from the command itself takes precedence.
    if (!writeReply(text, reply, replyLength) && result == Error::None)
        result = Error::ParamOverflow;
    return base::number(result);
}

bool isQuotablePath(std::string_view path)
{
    // The explicit length 4 keeps the NUL in the set; without it the literal would end right after
    // the double quote.
    return !path.empty() && path.find_first_of(std::string_view("\"\0\n\r", 4)) == std::string_view::npos;
}

std::string quotePath(std::string_view path)
{
    std::string quoted;
    quoted.reserve(path.size() + 2);
    quoted.append(1, '"').append(path).append(1, '"');
    return quoted;
}

int streamEndDescriptor()
{
    return CommandService::instance().streamEndDescriptor();
}

int captureBlockDescriptor()
{
    return CommandService::instance().captureBlocks().descriptor();
}

bool takeCaptureBlock()
{
    return CommandService::instance().captureBlocks().take();
}

void setCaptureBlockQuietBelow(std::uint32_t magnitude)
{
    CommandService::instance().captureBlocks().setQuietBelow(magnitude);
}

void useRealAudio()
{
    CommandService::instance().setBackend(std::make_shared<AlsaBackend>());
}

std::shared_ptr<SimulatedAudio> useSimulatedAudio()
{
    auto backend = std::make_shared<SimulatedBackend>();
    CommandService::instance().setBackend(backend);
    return backend;
}

} // namespace tv::mci

std::uint32_t mciSendStringA(const char* command, char* reply, unsigned replyLength, void*)
{
    // A string_view must not be built from a null pointer, so this case is answered before the
    // conversion below.
    if (!command) {
        if (reply && replyLength)
            reply[0] = '\0';
        return tv::base::number(tv::mci::Error::MissingCommandString);
    }
    return tv::mci::mciSendString(command, reply, replyLength);
}

bool mciGetErrorStringA(std::uint32_t error, char* buffer, unsigned length)
{
    bool known = tv::base::isKnown(static_cast<tv::mci::Error>(error));
    std::string_view text = tv::base::text(static_cast<tv::mci::Error>(error));
    if (buffer && length) {
        std::size_t count = std::min<std::size_t>(text.size(), length - 1);
        std::memcpy(buffer, text.data(), count);
        buffer[count] = '\0';
    }
    return known;
}
