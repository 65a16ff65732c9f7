// Message boxes through the current PromptService.
#pragma once

#include <QString>
#include <cstdint>

namespace tv::forms {

inline constexpr std::int32_t vbOKOnly = 0;
inline constexpr std::int32_t vbOKCancel = 1;
inline constexpr std::int32_t vbAbortRetryIgnore = 2;
inline constexpr std::int32_t vbYesNoCancel = 3;
inline constexpr std::int32_t vbYesNo = 4;
inline constexpr std::int32_t vbRetryCancel = 5;
inline constexpr std::int32_t vbCritical = 16;
inline constexpr std::int32_t vbQuestion = 32;
inline constexpr std::int32_t vbExclamation = 48;
inline constexpr std::int32_t vbInformation = 64;
// Which button Return presses when the box opens.
inline constexpr std::int32_t vbDefaultButton1 = 0;
inline constexpr std::int32_t vbDefaultButton2 = 256;
inline constexpr std::int32_t vbDefaultButton3 = 512;

// Results, numbered separately from the button sets above.
inline constexpr std::int16_t vbOK = 1;
inline constexpr std::int16_t vbCancel = 2;
inline constexpr std::int16_t vbAbort = 3;
inline constexpr std::int16_t vbRetry = 4;
inline constexpr std::int16_t vbIgnore = 5;
inline constexpr std::int16_t vbYes = 6;
inline constexpr std::int16_t vbNo = 7;

// An empty title is the program's name (App::Title).
std::int16_t MsgBox(const QString& prompt, std::int32_t buttons = vbOKOnly, const QString& title = {});

} // namespace tv::forms
