// Placeholder while the service is built: every command is refused.
#include "Mci.h"
#include "SimulatedAudio.h"

namespace tv::mci {

std::uint32_t mciSendString(std::string_view, char* reply, std::uint32_t replyLength)
{
    if (reply && replyLength)
        reply[0] = '\0';
    return errorNumber(Error::UnsupportedFunction);
}

bool isQuotablePath(std::string_view path)
{
    return !path.empty() && path.find_first_of(std::string_view("\"\0\n\r", 4)) == std::string_view::npos;
}

std::string quotePath(std::string_view path)
{
    return "\"" + std::string(path) + "\"";
}

void useRealAudio()
{
}

std::shared_ptr<SimulatedAudio> useSimulatedAudio()
{
    return nullptr;
}

} // namespace tv::mci

std::uint32_t mciSendStringA(const char* command, char* reply, unsigned replyLength, void*)
{
    return tv::mci::mciSendString(command ? command : "", reply, replyLength);
}

bool mciGetErrorStringA(std::uint32_t, char* buffer, unsigned length)
{
    if (buffer && length)
        buffer[0] = '\0';
    return false;
}
