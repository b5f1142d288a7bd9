#pragma once
// Date-time cells of a data file.

#include <QByteArrayView>

#include <optional>

// The day number of a date cell, or nothing when the cell is not a date-time.
//
// Accepted (blanks around the text are ignored): a date of a four-digit year, a month
// and a day of one or two digits, separated by "/" (or "-"), optionally followed by one
// or more blanks and a time H:mm or H:mm:ss whose parts have one or two digits. So the
// writer's own "2024/05/01 9:05:00" and "2024/05/01", a padded "2024/05/01 09:05:00",
// and a spreadsheet's re-save "2024/5/1 9:05" are all read. Anything else, and any
// field out of the calendar (month 13, 31 April, hour 24, minute 60), is rejected.
std::optional<double> ParseDataFileDate(QByteArrayView cell);
