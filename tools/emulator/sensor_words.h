#pragma once
// The logger's side of the sensor formulas: raw words for a given temperature,
// humidity and current, so recorded runs look like what a real logger stores.

#include <cstdint>

// 14-bit temperature word whose reading is closest to `celsius`.
std::uint16_t TemperatureWord(double celsius);
// 12-bit humidity word whose reading, at temperature word `temperatureWord`,
// is closest to `percentRh`.
std::uint16_t HumidityWord(double percentRh, std::uint16_t temperatureWord);
// 16-bit current word: the two lowest bits hold the range (gain 1, 8, 64, 1024
// for bits 0..3). `measureRange` 0 picks the most sensitive range that holds
// the value; 1 (0-10 uA) uses gain 8, 2 (0-100 uA) gain 1.
std::uint16_t CurrentWord(double microampere, int measureRange);

// The made-up but smooth climate of the emulated room: a daily swing with a
// faster ripple. `seconds` counts from any fixed origin.
struct ProfileSample {
    double temperature; // degC
    double humidity;    // %RH
    double current;     // uA
};
ProfileSample ProfileAt(double seconds);
