#include "conversion/sensirion.h"

#include <gtest/gtest.h>

TEST(Sensirion, TemperatureFromRawReading)
{
    const struct {
        double raw;
        double celsius;
    } cases[] = {{7000, 30.4}, {6000, 20.38}, {0, -40.58}};
    for (const auto &c : cases)
        EXPECT_NEAR(SensirionTemperature(c.raw), c.celsius, 1e-9) << c.raw;
}

TEST(Sensirion, HumidityIsTemperatureCompensatedAndClampedBelowOnly)
{
    const SensirionReading r = SensirionHumidity(6400, 1000);
    EXPECT_NEAR(r.Temperature, 24.3928, 1e-9);
    EXPECT_NEAR(r.Humidity, 33.645352, 1e-9);

    // A zero reading's linear part is -4: clamped at any temperature.
    for (double t : {0.0, 6460.0, 10000.0})
        EXPECT_DOUBLE_EQ(SensirionHumidity(t, 0).Humidity, 0.01) << t;

    // No upper clip.
    const SensirionReading wet = SensirionHumidity(6460, 4095);
    EXPECT_NEAR(wet.Humidity, 114.892, 1e-3);
    EXPECT_NEAR(wet.Temperature, 24.994, 1e-3);
}

TEST(Sensirion, DewPointMagnus)
{
    const struct {
        double t;
        double rh;
        double dew;
        double tol;
    } cases[] = {
        {25, 100, 25, 1e-9},      // saturated air: dew point equals the temperature
        {20, 0, -75.07, 0.005},   // humidity clamped to 0.01 %RH
        {-5, 50, -12.87, 0.005},  // over ice (water coefficients would give -13.83)
        {0, 50, -9.20, 0.005},    // 0 degC already uses the water coefficients
    };
    for (const auto &c : cases)
        EXPECT_NEAR(DewPoint(c.t, c.rh), c.dew, c.tol) << c.t << " " << c.rh;
}
