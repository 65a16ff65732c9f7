// The service behind mciSendString: the table of open devices by alias (aliases ignore letter
// case), the sound back end they use, and the grammar of each command. One lock covers a whole
// command, so commands from several threads run one after another, except a save: it lets the
// lock go while it copies or encodes, so that other devices answer meanwhile, and a command for
// the device being saved waits until the save has ended.
#pragma once

#include "AudioBackend.h"
#include "BlockSignal.h"
#include "CommandParser.h"
#include "Device.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tv::mci {

class CommandService {
public:
    static CommandService& instance();

    CommandService();
    ~CommandService();

    // Runs a command; `reply` receives its reply text (empty when there is none or on failure).
    [[nodiscard]] base::Result<void, Error> run(std::string_view text, std::string& reply);
    // Closes every device, then makes `backend` the one new devices use; the cache folder is
    // worked out again from the environment when it is next needed.
    void setBackend(std::shared_ptr<AudioBackend> backend);
    // An eventfd that turns readable when a device's stream ends by itself; see Mci.h.
    int streamEndDescriptor() const { return m_streamEnd; }
    // Raised by every recording's blocks; see Mci.h.
    BlockSignal& captureBlocks() { return m_captureBlocks; }

private:
    [[nodiscard]] base::Result<void, Error> execute(
        const Command& command, std::string& reply, std::unique_lock<std::mutex>& lock);
    [[nodiscard]] base::Result<void, Error> open(const std::vector<Word>& arguments);
    void closeAll();
    [[nodiscard]] base::Result<void, Error> set(Device& device, const std::vector<Word>& arguments);
    [[nodiscard]] base::Result<void, Error> status(
        Device& device, const std::vector<Word>& arguments, std::string& reply);
    std::string inTimeFormat(const Device& device, std::uint64_t frames) const;

    StreamEnded streamEndNotice() const;

    int m_streamEnd = -1;
    BlockSignal m_captureBlocks;
    std::mutex m_mutex;
    std::condition_variable m_saveEnded;
    const Device* m_saving = nullptr;
    std::shared_ptr<AudioBackend> m_backend;
    std::map<std::string, std::unique_ptr<Device>> m_devices;
};

} // namespace tv::mci
