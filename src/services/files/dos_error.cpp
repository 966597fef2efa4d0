// errno to DOS error code.
#include "services/files/dos_error.h"

#include <cerrno>

namespace kova::files {

// Maps a host errno to the DOS code reported for it, with several host errors sharing one code
// where DOS draws no distinction. Anything unlisted becomes a general failure, so only 0 gives
// kDosOk.
int dos_error_code(int host_errno) {
  switch (host_errno) {
    case 0: return kDosOk;
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return kDosOutOfMemory;
    case EINVAL: return kDosInvalidAccess;
    case ENODEV:
    case ENXIO: return kDosInvalidDrive;
    case EXDEV: return kDosNotSameDevice;
    case EROFS: return kDosWriteProtected;
    case ESPIPE:
    case EOVERFLOW: return kDosSeekError;
    case EIO: return kDosWriteFault;
    case EBUSY:
    case ETXTBSY: return kDosSharingViolation;
    // EWOULDBLOCK has the same value on Linux, so giving it a case of its own would not compile
    // there.
    case EAGAIN: return kDosLockViolation;
    case ENOLCK: return kDosSharingBufferExceeded;
    case ENOSPC:
    case EDQUOT: return kDosDiskFull;
    case EEXIST:
    case ENOTEMPTY: return kDosFileExists;
    default: return kDosGeneralFailure;
  }
}

}  // namespace kova::files
