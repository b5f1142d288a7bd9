#include "conversion/sensirion.h"

#include <cmath>

double SensirionTemperature(double SOt)
{
    const double d = SOt - 7000.0;
    return -39.6 + 0.01 * SOt - 2e-8 * d * d;
}

SensirionReading SensirionHumidity(double SOt, double SOrh)
{
    SensirionReading r;
    r.Temperature = SensirionTemperature(SOt);
    const double linear = -4.0 + 0.0405 * SOrh - 2.8e-6 * SOrh * SOrh;
    double rh = linear + (r.Temperature - 25.0) * (0.01 + 0.00008 * SOrh);
    // Keeps the dew point's logarithm defined; no upper clip.
    if (rh < 0.01)
        rh = 0.01;
    r.Humidity = rh;
    return r;
}

double DewPoint(double temperature, double humidity)
{
    // Magnus coefficients: over ice below 0 degC, over water from 0 degC.
    const bool ice = temperature < 0.0;
    const double m = ice ? 22.46 : 17.62;
    const double tn = ice ? 272.62 : 243.12;
    if (humidity < 0.01)
        humidity = 0.01;
    const double h = std::log(humidity / 100.0) + m * temperature / (tn + temperature);
    return tn * h / (m - h);
}
