#pragma once
// The library's entry point: what runs once when the engine starts the app.

#include <QCoro/QCoroTask>
#include <QString>

class Main;

// Runs the start-up steps, then starts the root at initialLocation.
QCoro::Task<> runStartup(Main *root, QString initialLocation = QStringLiteral("/"));
