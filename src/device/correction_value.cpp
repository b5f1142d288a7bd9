#include "device/correction_value.h"

#include "app/app_common.h"

#include <cmath>
#include <limits>

namespace {

// Nearest integer, a half to the even neighbour; values that are no usable count keep the old one.
int RoundPlaces(double places, int current)
{
    const double r = std::nearbyint(places); // default rounding mode: halves to even
    if (!std::isfinite(r) || r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return current;
    return static_cast<int>(r);
}

} // namespace

void Class_CV_One::CV_Slope_DecimalPlace(double places)
{
    slopeDecimalPlace_ = RoundPlaces(places, slopeDecimalPlace_);
}

void Class_CV_One::CV_Intercept_DecimalPlace(double places)
{
    interceptDecimalPlace_ = RoundPlaces(places, interceptDecimalPlace_);
}

void Class_CV_One::SetValue(const Class_CV_One &other)
{
    CV_Slope = other.CV_Slope;
    CV_Intercept = other.CV_Intercept;
    slopeDecimalPlace_ = other.slopeDecimalPlace_;
    interceptDecimalPlace_ = other.interceptDecimalPlace_;
}

Class_CorrectionValue::Class_CorrectionValue()
{
    for (Class_CV_One *cv : {&acm1_, &acm2_, &acm3_, &acm4_, &acm5_, &humi_, &temp_}) {
        cv->CV_Slope_DecimalPlace(CV_DEFAULT_DECIMAL_PLACES);
        cv->CV_Intercept_DecimalPlace(CV_DEFAULT_DECIMAL_PLACES);
    }
    // Temperature and humidity offsets travel with two decimals.
    temp_.CV_Intercept_DecimalPlace(CV_TH_INTERCEPT_DECIMAL_PLACES);
    humi_.CV_Intercept_DecimalPlace(CV_TH_INTERCEPT_DECIMAL_PLACES);
}

Class_CorrectionValue Class_CorrectionValue::GetDeepCopy() const
{
    Class_CorrectionValue copy;
    copy.acm1_.SetValue(acm1_);
    copy.acm2_.SetValue(acm2_);
    copy.acm3_.SetValue(acm3_);
    copy.acm4_.SetValue(acm4_);
    copy.acm5_.SetValue(acm5_);
    copy.humi_.SetValue(humi_);
    copy.temp_.SetValue(temp_);
    return copy;
}
