#pragma once

// The Earth model shared by everything that measures along the ground: a sphere,
// haversine distances, initial great-circle bearings. Callers pass their own radius
// because the runway maths and the flight statistics were calibrated on different ones.

#include <cmath>
#include <numbers>

namespace jovra::geo {

inline constexpr double kMeanEarthDiameterMetres = 12742017.6;
inline constexpr double kMeanEarthRadiusMetres = kMeanEarthDiameterMetres / 2.0;
inline constexpr double kMetresPerNauticalMile = 1852.0;
inline constexpr double kFeetPerMetre = 3.280839895013123;
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Degrees into [0, 360). A value that rounds up to 360 (a tiny negative) becomes 0.
// Non-finite input stays non-finite.
inline double normalizedDegrees(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0) r += 360.0;
    if (r >= 360.0) r = 0.0;
    return r;
}

// Half the central angle between two points, in radians: atan2(√a, √(1 − a)) with the
// haversine term a. a and 1 − a are kept at or above 0 so that rounding on nearly
// antipodal points cannot turn the square root into NaN.
inline double haversineHalfAngle(double lat1Deg, double lon1Deg, double lat2Deg, double lon2Deg) {
    const double phi1 = lat1Deg * kRadiansPerDegree;
    const double phi2 = lat2Deg * kRadiansPerDegree;
    const double sinDPhi = std::sin((phi2 - phi1) / 2.0);
    const double sinDLambda = std::sin((lon2Deg - lon1Deg) * kRadiansPerDegree / 2.0);
    double a = sinDPhi * sinDPhi + std::cos(phi1) * std::cos(phi2) * sinDLambda * sinDLambda;
    double rest = 1.0 - a;
    if (a < 0) a = 0;
    if (rest < 0) rest = 0;
    return std::atan2(std::sqrt(a), std::sqrt(rest));
}

// Great-circle distance in metres on a sphere of the given radius. NaN in, NaN out.
inline double haversineMetres(double lat1Deg, double lon1Deg, double lat2Deg, double lon2Deg,
                              double radiusMetres = kMeanEarthRadiusMetres) {
    return haversineHalfAngle(lat1Deg, lon1Deg, lat2Deg, lon2Deg) * (2.0 * radiusMetres);
}

// Initial great-circle bearing from point 1 to point 2, degrees true in [0, 360).
inline double initialBearingDeg(double lat1Deg, double lon1Deg, double lat2Deg, double lon2Deg) {
    const double phi1 = lat1Deg * kRadiansPerDegree;
    const double phi2 = lat2Deg * kRadiansPerDegree;
    const double dLambda = (lon2Deg - lon1Deg) * kRadiansPerDegree;
    const double y = std::sin(dLambda) * std::cos(phi2);
    const double x = std::sin(phi2) * std::cos(phi1) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
    return normalizedDegrees(std::atan2(y, x) * kDegreesPerRadian);
}

}  // namespace jovra::geo
