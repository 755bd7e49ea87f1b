// The program's error codes: the numbers with which every failure reaches the
// error screen.
#pragma once

namespace zarn {

inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccess = 75;

// Every code the error screen can show: the constants above, which include
// all that errorCodeFromErrno gives. The README's and the manual page's
// lists of codes hold exactly these (error_codes_test.cc checks).
inline constexpr int kReportedCodes[] = {kIllegalFunctionCall, kOutOfMemory,      kFileNotFound,
                                         kBadFileMode,         kDiskFull,         kInputPastEnd,
                                         kTooManyFiles,        kPermissionDenied, kPathFileAccess};

// The error code for a system errno value (ENOENT 53, ENOSPC 61, ...).
int errorCodeFromErrno(int err);

}  // namespace zarn
