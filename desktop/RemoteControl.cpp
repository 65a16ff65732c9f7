/*
 * Publishes the recorder on the session bus and turns incoming calls into hot-key presses. Record,
 * Stop and Toggle queue their press on the event loop and return at once, whereas Status reads the
 * shared recording state directly and answers in the same call.
 */
#include "desktop/RemoteControl.h"

#include "forms/Runtime.h"

#include <QDBusConnectionInterface>
#include <QTimer>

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
    // The object is exported before the name is requested, so a client that sees the name can
    // already reach the object. If the name is refused, the export is undone below.
    if (!bus.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots))
        return false;
    const auto reply = bus.interface()->registerService(QString::fromLatin1(serviceName),
        QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(QString::fromLatin1(objectPath));
    return false;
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

void RemoteControl::pressLater(std::uint8_t identifier)
{
    QTimer::singleShot(0, this, [this, identifier] { m_hotKeys.HotkeyDispatch(identifier); });
}

void RemoteControl::Record()
{
    pressLater(HotKeys::recordId);
}

void RemoteControl::Stop()
{
    pressLater(HotKeys::stopId);
}

void RemoteControl::Toggle()
{
    // The state is read when the timer fires, not when the call arrives, so the choice takes
    // account of presses that ran in between.
    QTimer::singleShot(0, this, [this] {
        m_hotKeys.HotkeyDispatch(
            m_state.iRecordState == RecordingState::Recording ? HotKeys::stopId : HotKeys::recordId);
    });
}

QString RemoteControl::Status(int& elapsedSeconds)
{
    elapsedSeconds = this->elapsedSeconds();
    return stateText();
}

} // namespace tonvale
