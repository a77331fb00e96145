#pragma once

// Record names of the measurement store, under "experiment::".
namespace MeasurementKeys
{
inline constexpr char kDistancePrefix[] = "distanceMeasurements::";
inline constexpr char kLabelPrefix[] = "measurementsLabelPos::";
inline constexpr char kAnglePrefix[] = "angleMeasurements::";
inline constexpr char kMeasurementCount[] = "numberOfMeasurements";
inline constexpr char kAngleCount[] = "numberOfAngles";
// Records of older projects: the same layouts, positions in project-local units.
inline constexpr char kLegacyDistancePrefix[] = "measurements::";
inline constexpr char kLegacyAnglePrefix[] = "angles::";
} // namespace MeasurementKeys
