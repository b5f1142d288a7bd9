#pragma once
// Temperature, humidity and dew point from the humidity sensor's raw readings
// (14-bit temperature, 12-bit humidity). Pure functions; results in degC and %RH.

struct SensirionReading {
    double Humidity = 0;    // %RH, at least 0.01, not clipped at 100
    double Temperature = 0; // degC
};

double SensirionTemperature(double SOt);
SensirionReading SensirionHumidity(double SOt, double SOrh);
// Magnus formula; over ice below 0 degC.
double DewPoint(double temperature, double humidity);
