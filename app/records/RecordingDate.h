#pragma once
// The recording date of a way as the way page shows it.

#include <QString>

// "2024-05-01T08:30:00Z" (UTC) -> "01.05.2024 08:30", still in UTC: the time of day the
// drive was recorded, wherever the viewer is. Text of another form gives an empty result
// and a line on the console.
QString recordingDateText(const QString &utcText);
