#pragma once
// Name and version of the program, from its version block.

#include <QString>

class PackageInfo {
public:
    virtual ~PackageInfo() = default;
    virtual QString appName() const = 0;
    virtual QString version() const = 0;
};
