#pragma once

// The top-level handler: the one place an error that escaped an event handler
// ends up. It shows the error dialog; OK lets the event loop go on, Abort ends
// the program with exit code 0 once the event loop has wound down.

#include <QString>

#include <exception>

class TDialogs;

// The error's own message; a thrown non-exception gets a generic one.
[[nodiscard]] QString ErrorMessage(std::exception_ptr error);

void HandleTopLevelError(TDialogs& dialogs, std::exception_ptr error) noexcept;
