#include "desktop/RemoteControl.h"

#include "recorder/InputMonitor.h"

#include "forms/Runtime.h"

#include <QDBusConnectionInterface>
#include <QTimer>
#include <utility>

namespace tonvale {

RemoteControl::RemoteControl(const RecordingState& state, AppModule& module, HotKeys& hotKeys)
    : m_state(state)
    , m_module(module)
    , m_hotKeys(hotKeys)
{
}

bool RemoteControl::publish(QDBusConnection bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (!bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots))
        return false;
    // A queued instance keeps its object exported: the bus hands it the name, and with it the
    // calls, when the owner's connection closes.
    const auto reply = bus.interface()->registerService(QString::fromLatin1(serviceName),
        QDBusConnectionInterface::QueueService, QDBusConnectionInterface::AllowReplacement);
    if (reply.isValid())
        return true;
    bus.unregisterObject(QString::fromLatin1(objectPath));
    return false;
}

void RemoteControl::acceptPresses()
{
    m_accepting = true;
    for (auto held = std::exchange(m_held, {}); auto& press : held)
        pressLater(std::move(press));
}

QString RemoteControl::stateText() const
{
    return m_state.iRecordState == RecordingState::Recording ? QStringLiteral("recording") : QStringLiteral("idle");
}

std::int32_t RemoteControl::elapsedSeconds() const
{
    if (m_state.iRecordState != RecordingState::Recording)
        return 0;
    // Scheduled and manual recordings keep separate start times. An invalid start counts as 0, and
    // so does one later than now, as after the clock was set back.
    const QDateTime& start = m_state.bAutoRecording == True ? m_module.gdAutoRecStart : m_state.dtRecordStart;
    return start.isValid() ? std::max(0, tv::forms::DateDiff(start, tv::forms::Now())) : 0;
}

void RemoteControl::pressLater(std::function<void()> press)
{
    if (!m_accepting)
        m_held.push_back(std::move(press));
    else
        QTimer::singleShot(0, this, std::move(press));
}

void RemoteControl::Record()
{
    pressLater([this] { m_hotKeys.HotkeyDispatch(HotKeys::recordId); });
}

void RemoteControl::Stop()
{
    pressLater([this] { m_hotKeys.HotkeyDispatch(HotKeys::stopId); });
}

void RemoteControl::Toggle()
{
    // The state is read when the press runs, after any held press before it.
    pressLater([this] {
        m_hotKeys.HotkeyDispatch(
            m_state.iRecordState == RecordingState::Recording ? HotKeys::stopId : HotKeys::recordId);
    });
}

QString RemoteControl::inputText() const
{
    if (m_state.iRecordState != RecordingState::Recording)
        return {};
    QString text = InputMonitor::levelText(m_state.dInputPeakDbfs);
    if (m_state.bInputClipping)
        text += QStringLiteral(", clipping");
    if (m_state.bInputStalled)
        text += QStringLiteral(", ") + QString::fromLatin1(InputMonitor::stallText).toLower();
    return text;
}

QString RemoteControl::Status(int& elapsedSeconds, QString& input)
{
    elapsedSeconds = this->elapsedSeconds();
    input = inputText();
    return stateText();
}

} // namespace tonvale
