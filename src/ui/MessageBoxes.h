#pragma once

#include <QString>

namespace zorvane {

// The program's name: the application's and the error box's caption.
inline constexpr const char* programTitle = "Zorvane";

// The error box's text: the message with a full stop added when its last
// character's code is above that of "." (so none after ".", "!", ")" or a space).
QString errorBoxText(const QString& message);

// The error box: caption "Zorvane", stop icon, one OK button; modal to the whole program.
void showErrorBox(const QString& message);

// The confirmation prompt: caption "Confirm", question icon, "&Yes" (default)
// and "&No" (Escape, and the close box). True only for "&Yes".
bool confirm(const QString& message);

}  // namespace zorvane
