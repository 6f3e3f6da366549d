#pragma once

#include <QString>

// Rules for the texts an account is made of, shared by registration, recovery and the profile.
namespace accountfields {

bool validUsername(const QString &username);
bool validEmail(const QString &email);
// The address as the code pages show it: "de***@example.com".
QString maskedEmail(const QString &email);

} // namespace accountfields
