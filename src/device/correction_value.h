#pragma once
// The logger's linear correction values: a slope/intercept pair per channel.

// One slope/intercept pair with the decimal places it travels with on the wire.
class Class_CV_One
{
public:
    double CV_Slope = 1.0;
    double CV_Intercept = 0.0;

    // Decimal places on the wire. A written value is rounded to the nearest integer,
    // a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
    int CV_Slope_DecimalPlace() const { return slopeDecimalPlace_; }
    void CV_Slope_DecimalPlace(double places);
    int CV_Intercept_DecimalPlace() const { return interceptDecimalPlace_; }
    void CV_Intercept_DecimalPlace(double places);

    // baseval x slope + intercept.
    double GetConvValue(double baseval) const { return baseval * CV_Slope + CV_Intercept; }
    // Copies slope, intercept and both decimal places.
    void SetValue(const Class_CV_One &other);

private:
    int slopeDecimalPlace_ = 3;
    int interceptDecimalPlace_ = 3;
};

// The seven pairs of one logger. A value type: copying copies every pair.
class Class_CorrectionValue
{
public:
    Class_CorrectionValue();

    // The pairs, by reference: changing a returned pair changes the set.
    Class_CV_One &CV_ACM1() { return acm1_; }
    Class_CV_One &CV_ACM2() { return acm2_; }
    Class_CV_One &CV_ACM3() { return acm3_; }
    Class_CV_One &CV_ACM4() { return acm4_; }
    Class_CV_One &CV_ACM5() { return acm5_; }
    Class_CV_One &CV_HUMI() { return humi_; }
    Class_CV_One &CV_TEMP() { return temp_; }
    const Class_CV_One &CV_ACM1() const { return acm1_; }
    const Class_CV_One &CV_ACM2() const { return acm2_; }
    const Class_CV_One &CV_ACM3() const { return acm3_; }
    const Class_CV_One &CV_ACM4() const { return acm4_; }
    const Class_CV_One &CV_ACM5() const { return acm5_; }
    const Class_CV_One &CV_HUMI() const { return humi_; }
    const Class_CV_One &CV_TEMP() const { return temp_; }

    Class_CorrectionValue GetDeepCopy() const;

private:
    Class_CV_One acm1_;
    Class_CV_One acm2_;
    Class_CV_One acm3_;
    Class_CV_One acm4_;
    Class_CV_One acm5_;
    Class_CV_One humi_;
    Class_CV_One temp_;
};
