/*
 * Turns temperature, humidity and current back into the raw words a logger would store. Each
 * reading formula is solved for a real-valued word, and Nearest then rounds that guess by testing
 * nearby integer words against the forward conversions. HumidityWord needs the temperature word
 * chosen first. ProfileAt supplies smooth values to feed the encoders.
 */
#include "sensor_words.h"

#include "conversion/sensirion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Smallest root of a*x^2 + b*x + c = 0 that is not negative, or the vertex.
double SolveQuadratic(double a, double b, double c)
{
    const double disc = b * b - 4 * a * c;
    // No real root: the vertex -b/2a is the word whose reading comes closest to the target.
    if (disc < 0)
        return -b / (2 * a);
    const double s = std::sqrt(disc);
    const double r1 = (-b + s) / (2 * a);
    const double r2 = (-b - s) / (2 * a);
    const double lo = std::min(r1, r2);
    const double hi = std::max(r1, r2);
    // If both roots are negative, the larger one is returned anyway.
    return lo >= 0 ? lo : hi;
}

// The formulas are monotonic over the words used; settle the rounding by
// looking at the neighbours of the analytic guess.
template <typename F>
std::uint16_t Nearest(double guess, int maxWord, double target, F reading)
{
    // Clamping keeps a guess outside the word range usable, so out-of-range targets give the end
    // word.
    const int centre = std::clamp(static_cast<int>(std::lround(guess)), 0, maxWord);
    int best = centre;
    double bestErr = std::abs(reading(centre) - target);
    // Seven words around the centre are tried; on equal error the centre, or else the lowest word,
    // is kept.
    for (int w = std::max(0, centre - 3); w <= std::min(maxWord, centre + 3); ++w) {
        const double err = std::abs(reading(w) - target);
        if (err < bestErr) {
            best = w;
            bestErr = err;
        }
    }
    return static_cast<std::uint16_t>(best);
}

} // namespace

std::uint16_t TemperatureWord(double celsius)
{
    // -39.6 + 0.01 x - 2e-8 (x - 7000)^2 = T, the root on the rising side.
    const double a = -2e-8;
    const double b = 0.01 + 2 * 2e-8 * 7000;
    const double c = -39.6 - 2e-8 * 7000.0 * 7000.0 - celsius;
    // For 25 degC the roots are about 6460 and 507540, so 6460 is taken. Its reading is near
    // 24.994, and Nearest then settles the last step.
    const double guess = SolveQuadratic(a, b, c);
    return Nearest(guess, 16383, celsius, [](int w) { return SensirionTemperature(w); });
}

std::uint16_t HumidityWord(double percentRh, std::uint16_t temperatureWord)
{
    // The reading of the stored temperature word is used, not the requested temperature, so
    // compensation matches what decoding the two words gives.
    const double t = SensirionTemperature(temperatureWord);
    // -4 + 0.0405 s - 2.8e-6 s^2 + (t - 25)(0.01 + 0.00008 s) = RH
    const double a = -2.8e-6;
    const double b = 0.0405 + (t - 25) * 0.00008;
    const double c = -4 + (t - 25) * 0.01 - percentRh;
    const double guess = SolveQuadratic(a, b, c);
    return Nearest(guess, 4095, percentRh,
                   [temperatureWord](int w) { return SensirionHumidity(temperatureWord, w).Humidity; });
}

std::uint16_t CurrentWord(double microampere, int measureRange)
{
    static constexpr int gains[4] = {1, 8, 64, 1024};
    // I = 1.17 (w - 32768) / 32768 / g / 10170 * 1e6
    auto word = [microampere](int gain) {
        return 32768.0 + microampere * 10170.0 / 1e6 * gain * 32768.0 / 1.17;
    };
    int range = 0;
    if (measureRange == 1) {
        range = 1;
    } else if (measureRange == 0) {
        // Gains are tried from highest to lowest, and the first whose word fits in 0..65532 wins.
        // For 4 uA, gain 1024 and 64 overflow and gain 8 gives about 41882.7.
        for (int r = 3; r >= 0; --r) {
            const double w = word(gains[r]);
            if (w >= 0 && w <= 65532) {
                range = r;
                break;
            }
        }
    }
    // The range bits replace the two lowest bits: 41883 & ~3 = 41880, and with range 1 that gives
    // 41881.
    const long w = std::clamp(std::lround(word(gains[range])), 0L, 65532L) & ~3L;
    return static_cast<std::uint16_t>(w | range);
}

ProfileSample ProfileAt(double seconds)
{
    const double day = 2 * std::numbers::pi * seconds / 86400.0;
    const double ripple = 2 * std::numbers::pi * seconds / 1800.0;
    ProfileSample s;
    s.temperature = 22.0 + 4.0 * std::sin(day) + 0.4 * std::sin(ripple);
    s.humidity = 55.0 - 12.0 * std::sin(day) + 1.5 * std::cos(ripple);
    s.current = 4.0 + 3.0 * std::sin(2 * std::numbers::pi * seconds / 3600.0);
    return s;
}
