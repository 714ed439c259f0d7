// DOS as this program meets it: direct console output (function 06h), writing
// to a handle (function 40h), the Ctrl-Break check and ending the process (4Ch).
#pragma once

#include <cstdint>

namespace pc {

// DOS-style error codes that a failed write of standard output reports. Host
// errors are mapped to them in one place, DosWriteErrorCode.
inline constexpr std::uint8_t kDosAccessDenied = 5;      // EACCES, EPERM, EROFS
inline constexpr std::uint8_t kDosInvalidHandle = 6;     // EBADF: the handle is closed
inline constexpr std::uint8_t kDosDiskWriteError = 101;  // ENOSPC, EDQUOT, EFBIG: disk full
// A critical error of the device comes back as 150 + its critical-error code,
// since the program answers critical errors itself; a write fault is code 0Ah.
inline constexpr std::uint8_t kDosCriticalErrorBase = 150;
inline constexpr std::uint8_t kDosCriticalWriteFault = 0x0A;
inline constexpr std::uint8_t kDosDeviceWriteFault = kDosCriticalErrorBase + kDosCriticalWriteFault;

// The DOS error code for a host errno of a failed write: EIO, EPIPE and anything
// not listed above count as a write fault of the device (160).
std::uint8_t DosWriteErrorCode(int hostErrno);

inline constexpr std::uint8_t kBreakExitCode = 255;

}  // namespace pc
