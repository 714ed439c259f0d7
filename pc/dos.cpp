/*
 * Translates a host errno into a DOS error code through one stateless switch, whose grouped cases
 * fold several errnos into one code.
 */
#include "pc/dos.h"

#include <cerrno>

namespace pc {

std::uint8_t DosWriteErrorCode(int hostErrno) {
  switch (hostErrno) {
    case EBADF:
      return kDosInvalidHandle;
    case EACCES:
    case EPERM:
    case EROFS:
      return kDosAccessDenied;
    case ENOSPC:
#ifdef EDQUOT  // not on Windows
    case EDQUOT:
#endif
    case EFBIG:
      return kDosDiskWriteError;
    default:
      return kDosDeviceWriteFault;
  }
}

}  // namespace pc
