#include "playback/Mp3Conversion.h"

#include "forms/App.h"
#include "forms/CommonDialog.h"
#include "forms/Files.h"
#include "forms/MsgBox.h"
#include "system/Process.h"

#include <QFile>

namespace tonvale {

Mp3Conversion::Mp3Conversion(
    MainWindowState& state, tv::forms::CommonDialog& CommonDialog2, std::function<tv::sys::HWND()> mainWindow)
    : m_state(state)
    , m_dialog(CommonDialog2)
    , m_mainWindow(std::move(mainWindow))
{
}

void Mp3Conversion::setGlassWavNormalPainter(std::function<void()> paint)
{
    m_paintGlassWavNormal = std::move(paint);
}

std::optional<QString> Mp3Conversion::encoderPath(const QString& applicationFolder)
{
    QString folder = applicationFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    const auto found = tv::sys::findProgram("lame", QFile::encodeName(folder).toStdString());
    if (!found)
        return std::nullopt;
    return QFile::decodeName(QByteArray::fromStdString(*found));
}

void Mp3Conversion::GlassWav_MouseUp(std::int16_t, std::int16_t, float, float)
{
    if (m_state.iWavState != MainWindowState::Pressed)
        return;
    if (m_paintGlassWavNormal)
        m_paintGlassWavNormal();
    m_state.iWavState = MainWindowState::Released;

    m_dialog.setDialogTitle(QString::fromLatin1(dialogTitle));
    m_dialog.setFilter(QStringLiteral("Wav File (*.Wav)|*.Wav"));
    m_dialog.setFlags(dialogFlags);
    m_dialog.setCancelError(true);
    if (!m_dialog.ShowOpen())
        return;
    m_state.sWavFile = m_dialog.FileName();
    if (!tv::forms::FileExists(m_state.sWavFile))
        return;
    m_state.sMp3File = m_state.sWavFile + QStringLiteral(".mp3");
    if (tv::forms::FileExists(m_state.sMp3File))
        (void)tv::forms::Kill(m_state.sMp3File);

    const auto encoder = encoderPath(tv::forms::App::Path());
    if (!encoder) {
        tv::forms::MsgBox(QString::fromLatin1(encoderMissingText), tv::forms::vbExclamation, QStringLiteral("Tonvale"));
        return;
    }
    // One argv entry, never parsed by a shell, whatever characters the path holds.
    (void)tv::sys::ShellExecuteA(m_mainWindow ? m_mainWindow() : 0, nullptr, QFile::encodeName(*encoder).toStdString(),
        { QFile::encodeName(m_state.sWavFile).toStdString() }, QFile::encodeName(m_state.sMp3File).toStdString(),
        tv::sys::SW_SHOWNORMAL);
}

} // namespace tonvale
