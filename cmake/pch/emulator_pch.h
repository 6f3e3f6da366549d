// Precompiled once for the emulator's sources: cpp-httplib alone is some ten thousand
// lines that every endpoint file includes.
#pragma once

#include <httplib.h>

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
