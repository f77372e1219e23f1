// The version of ordivex: its one home. CMake reads it from here for the
// project, so the build without CMake carries the same.
#pragma once

inline constexpr char versionText[] = "1.2.0";
