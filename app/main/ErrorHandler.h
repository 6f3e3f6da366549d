#pragma once
// The global error handler: UI errors are printed, never shown.

#include <QString>

// Prints "Error: " + error + "\nStack: " + stack, at most a few lines a second.
void reportError(const QString &error, const QString &stack);
// Routes uncaught exceptions and Qt's critical messages through reportError.
void installErrorHandler();
