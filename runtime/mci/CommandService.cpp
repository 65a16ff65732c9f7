/*
 * Turns command texts into calls on open devices and their answers into reply texts. A text is
 * parsed, its verb is checked, and the alias is looked up in the device table before the call
 * reaches the device; "open" instead adds a device to that table. The table, the back end and the
 * mark of a device being saved are shared under one mutex, which a save gives up while it works.
 * Streams that end by themselves are announced through an eventfd, which therefore has to outlive
 * the devices.
 */
#include "CommandService.h"

#include "AlsaBackend.h"
#include "CacheFolder.h"
#include "CaptureDevice.h"
#include "PlaybackDevice.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace tv::mci {

namespace {

    // The size test comes first because size() - 4 would wrap round for a shorter text. "take.WAV"
    // passes, "wav" does not.
    bool hasWavExtension(std::string_view path)
    {
        return path.size() >= 4 && equalsIgnoringCase(path.substr(path.size() - 4), ".wav");
    }

    // "LEVEL CLIPPED IDLE": what a level meter asks for many times a second, in one command.
    std::string meterReply(Device& device)
    {
        // Taking the peak and the clipped count starts them afresh, so "meter" and separate
        // "level" or "clipped" queries take values from each other. A reply may read "1200 3 15".
        std::string reply = std::to_string(device.takePeak());
        reply.append(1, ' ').append(std::to_string(device.takeClipped()));
        reply.append(1, ' ').append(std::to_string(device.idleMilliseconds()));
        return reply;
    }

} // namespace

CommandService& CommandService::instance()
{
    static CommandService service;
    return service;
}

CommandService::CommandService()
    : m_streamEnd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_backend(std::make_shared<AlsaBackend>())
{
}

CommandService::~CommandService()
{
    // The devices go first because their streams may still write to the eventfd. Closed earlier,
    // its number could already belong to another file. Device::close() is not called here, so a
    // recording is not discarded as it is by the "close" command.
    m_devices.clear();
    if (m_streamEnd >= 0)
        ::close(m_streamEnd);
}

StreamEnded CommandService::streamEndNotice() const
{
    // The notice holds the descriptor's number, not the service. The result of the write can be
    // ignored: when the counter is full the non-blocking write fails at once, and the descriptor
    // is readable anyway.
    return [fd = m_streamEnd] {
        const std::uint64_t one = 1;
        (void)!::write(fd, &one, sizeof one);
    };
}

void CommandService::setBackend(std::shared_ptr<AudioBackend> backend)
{
    std::unique_lock lock(m_mutex);
    // A save uses its device without holding the lock, and closeAll() destroys devices, so this
    // waits for the save to end.
    m_saveEnded.wait(lock, [this] { return m_saving == nullptr; });
    // Devices were created with a reference to the old back end, so they must be gone before
    // m_backend lets go of it.
    closeAll();
    m_backend = std::move(backend);
    CacheFolder::relocate();
}

base::Result<void, Error> CommandService::run(std::string_view text, std::string& reply)
{
    std::unique_lock lock(m_mutex);
    reply.clear();
    // TV_TRY returns from the enclosing function. Inside this lambda it only ends the lambda, so a
    // text that cannot be parsed is still reported to commandSent() below.
    const auto result = [&]() -> base::Result<void, Error> {
        const auto command = TV_TRY(CommandParser::parse(text));
        return execute(command, reply, lock);
    }();
    if (!result)
        reply.clear();
    m_backend->commandSent(text, base::number(result ? Error::None : result.error()));
    return result;
}

base::Result<void, Error> CommandService::execute(
    const Command& command, std::string& reply, std::unique_lock<std::mutex>& lock)
{
    const std::string& verb = command.verb;
    const std::vector<Word>& arguments = command.arguments;
    if (verb == "open")
        return open(arguments);
    // The verb is checked before the device name, so an unknown verb standing alone gives
    // UnrecognizedCommand and not MissingDeviceName.
    static constexpr std::string_view knownVerbs[] = { "close", "record", "play", "stop", "save", "set", "status" };
    if (std::find(std::begin(knownVerbs), std::end(knownVerbs), verb) == std::end(knownVerbs))
        return std::unexpected(Error::UnrecognizedCommand);
    if (arguments.empty())
        return std::unexpected(Error::MissingDeviceName);

    // Only an unquoted "all" counts. A quoted one is looked up as an alias and not found, since
    // open() refuses that name.
    if (verb == "close" && arguments[0].is("all")) {
        if (arguments.size() > 1)
            return std::unexpected(Error::ExtraCharacters);
        m_saveEnded.wait(lock, [this] { return m_saving == nullptr; });
        closeAll();
        return {};
    }
    const std::string alias = toLower(arguments[0].text);
    auto found = m_devices.find(alias);
    // The wait gives up the lock, so another thread may have closed the device or changed the
    // table meanwhile. The old iterator must not be used again; the alias is looked up afresh
    // after each wake-up.
    while (found != m_devices.end() && found->second.get() == m_saving) {
        m_saveEnded.wait(lock);
        found = m_devices.find(alias);
    }
    if (found == m_devices.end())
        return std::unexpected(Error::InvalidDeviceName);
    Device& device = *found->second;
    const std::vector<Word> rest(arguments.begin() + 1, arguments.end());

    if (verb == "set")
        return set(device, rest);
    if (verb == "status")
        return status(device, rest, reply);
    if (verb == "save") {
        if (rest.empty())
            return std::unexpected(Error::MissingParameter);
        if (rest.size() > 1)
            return std::unexpected(Error::ExtraCharacters);
        const std::string target = rest[0].text;
        m_saving = &device;
        lock.unlock();
        auto saved = device.save(target);
        lock.lock();
        m_saving = nullptr;
        m_saveEnded.notify_all();
        return saved;
    }
    // The verbs left take nothing after the device: "stop capture now" gives UnrecognizedKeyword,
    // and with "now" in quotes ExtraCharacters.
    if (!rest.empty())
        return std::unexpected(rest[0].quoted ? Error::ExtraCharacters : Error::UnrecognizedKeyword);
    if (verb == "close") {
        // Erasing alone would only run the destructor; close() is what makes a recording discard
        // its file.
        device.close();
        m_devices.erase(found);
        return {};
    }
    if (verb == "record")
        return device.record();
    if (verb == "play")
        return device.play();
    // Only "stop" is left here. A verb added to knownVerbs without a branch above would end up
    // stopping the device.
    return device.stop();
}

// Expects m_mutex to be held and no save to be running; both callers wait for that first.
void CommandService::closeAll()
{
    for (auto& [alias, device] : m_devices)
        device->close();
    m_devices.clear();
}

base::Result<void, Error> CommandService::open(const std::vector<Word>& arguments)
{
    if (arguments.empty())
        return std::unexpected(Error::MissingDeviceName);
    const Word& element = arguments[0];
    const Word* type = nullptr;
    const Word* alias = nullptr;
    // The keywords come in either order, each followed by its value. In "open new type waveaudio
    // alias capture", i = 1 finds "type" and takes word 2, then i = 3 finds "alias" and takes word
    // 4. A value is taken whatever it says, so an alias may itself be called "type".
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const Word& word = arguments[i];
        const Word** slot = word.is("type") ? &type : word.is("alias") ? &alias : nullptr;
        if (!slot)
            return std::unexpected(word.quoted ? Error::ExtraCharacters : Error::UnrecognizedKeyword);
        if (*slot)
            return std::unexpected(Error::DuplicateFlags);
        if (i + 1 == arguments.size())
            return std::unexpected(Error::MissingParameter);
        *slot = &arguments[++i];
    }

    const bool isNew = element.is("new");
    if (type && !equalsIgnoringCase(type->text, "waveaudio"))
        return std::unexpected(Error::CannotLoadDriver);
    if (!type && isNew)
        return std::unexpected(Error::DeviceTypeRequired);
    if (!type && !hasWavExtension(element.text))
        return std::unexpected(Error::ExtensionNotFound);
    if (isNew && !alias)
        return std::unexpected(Error::NewRequiresAlias);

    // Without an alias, the file name as given becomes the key, in lower case, and later commands
    // must use that same text.
    std::string key = toLower(alias ? alias->text : element.text);
    // Such a device could not be closed by its name, because "close all" means every device.
    if (key == "all")
        return std::unexpected(Error::InvalidDeviceName);
    // Tested before a device is created, so a duplicate alias does not leave a new recording file
    // behind.
    if (m_devices.contains(key))
        return std::unexpected(Error::DuplicateAlias);

    std::unique_ptr<Device> device;
    if (isNew) {
        device = TV_TRY(CaptureDevice::create(*m_backend, streamEndNotice(), m_captureBlocks));
    } else {
        device = TV_TRY(PlaybackDevice::open(*m_backend, element.text, streamEndNotice()));
    }
    m_devices.emplace(std::move(key), std::move(device));
    return {};
}

base::Result<void, Error> CommandService::set(Device& device, const std::vector<Word>& arguments)
{
    if (arguments.empty())
        return std::unexpected(Error::MissingParameter);
    if (!arguments[0].is("time"))
        return std::unexpected(Error::UnrecognizedKeyword);
    if (arguments.size() < 2 || !arguments[1].is("format"))
        return std::unexpected(arguments.size() < 2 ? Error::MissingParameter : Error::UnrecognizedKeyword);
    if (arguments.size() < 3)
        return std::unexpected(Error::MissingParameter);
    if (arguments.size() > 3)
        return std::unexpected(Error::ExtraCharacters);
    const Word& name = arguments[2];
    if (name.is("ms") || name.is("milliseconds"))
        device.timeFormat = TimeFormat::Milliseconds;
    else if (name.is("bytes"))
        device.timeFormat = TimeFormat::Bytes;
    else if (name.is("samples"))
        device.timeFormat = TimeFormat::Samples;
    else
        return std::unexpected(Error::BadTimeFormat);
    return {};
}

std::string CommandService::inTimeFormat(const Device& device, std::uint64_t frames) const
{
    switch (device.timeFormat) {
    case TimeFormat::Bytes:
        return std::to_string(device.bytesOf(frames));
    case TimeFormat::Samples:
        return std::to_string(frames);
    case TimeFormat::Milliseconds:
        break;
    }
    // At 44100 Hz, 66150 frames are one whole second (1000) and 22050 frames more (500), so 1500.
    // Fractions of a millisecond are dropped.
    const std::uint64_t rate = device.format().sampleRate;
    // Split to keep frames * 1000 from overflowing on very long files.
    return std::to_string(frames / rate * 1000 + frames % rate * 1000 / rate);
}

base::Result<void, Error> CommandService::status(Device& device, const std::vector<Word>& arguments, std::string& reply)
{
    if (arguments.empty())
        return std::unexpected(Error::MissingParameter);
    // The number of words the item takes up; anything beyond it is an error. Only "time format"
    // takes two.
    std::size_t used = 1;
    const Word& item = arguments[0];
    if (item.is("length"))
        reply = inTimeFormat(device, device.lengthFrames());
    else if (item.is("position"))
        reply = inTimeFormat(device, device.positionFrames());
    else if (item.is("mode"))
        reply = device.mode();
    else if (item.is("error"))
        reply = device.failureText();
    else if (item.is("ready"))
        reply = device.mode() == "not ready" ? "false" : "true";
    else if (item.is("idle"))
        reply = std::to_string(device.idleMilliseconds());
    else if (item.is("level"))
        reply = std::to_string(device.takePeak());
    else if (item.is("clipped"))
        reply = std::to_string(device.takeClipped());
    else if (item.is("meter"))
        reply = meterReply(device);
    else if (item.is("channels"))
        reply = std::to_string(device.format().channels);
    else if (item.is("samplespersec"))
        reply = std::to_string(device.format().sampleRate);
    else if (item.is("bitspersample"))
        reply = std::to_string(device.bitsPerSample());
    else if (item.is("time") && arguments.size() > 1 && arguments[1].is("format")) {
        used = 2;
        // Indexed by the enum's value, so the order must match that of TimeFormat.
        static constexpr const char* names[] = { "milliseconds", "bytes", "samples" };
        reply = names[static_cast<int>(device.timeFormat)];
    } else
        return std::unexpected(Error::UnrecognizedKeyword);
    // The item has been answered by now, so its reply is taken back.
    if (arguments.size() > used) {
        reply.clear();
        return std::unexpected(Error::ExtraCharacters);
    }
    return {};
}

} // namespace tv::mci
