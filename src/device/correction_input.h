#pragma once
// Typed and pasted correction values: parsing with rounding and clamping, the "*" that keeps
// a value, and the twelve-number batch text. Used by the correction values dialog.

#include "device/correction_value.h"

#include <QString>

namespace CorrectionInput {

// Markers of a parse, never stored.
inline constexpr double InputErrorValue = 9999999999.9;
inline constexpr double NoChangeValue = -9999999999.9;

// A box's text: NoChangeValue when it holds an asterisk anywhere; a number rounded to three
// decimals and clamped to +-32767 / 10^decimals; InputErrorValue for anything else.
double ParseCorrectionText(const QString &text, int decimals);
// "0." followed by `decimals` zeros: 1 with 3 decimals is "1.000", -0.5 with 2 is "-0.50".
QString FormatCorrectionValue(double value, int decimals);

// The batch dialog's cleaning: line ends and tabs to blanks, runs of blanks to one, trimmed.
QString CleanBatchText(const QString &text);
// Applies a cleaned batch text of twelve parts (ACM1 slope, ACM1 intercept ... humidity
// intercept) to `values`; parts "*" keep their value. False, with nothing changed, when the
// text has not twelve parts or one of them is unreadable.
bool ApplyBatchText(const QString &cleaned, Class_CorrectionValue &values);

} // namespace CorrectionInput
