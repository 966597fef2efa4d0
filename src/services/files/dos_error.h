// DOS error codes of file operations (what FERROR() and the open-error advice show),
// translated from the host's errno values.
#pragma once

namespace kova::files {

enum DosError : int {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosOutOfMemory = 8,
  kDosInvalidAccess = 12,
  kDosInvalidDrive = 15,
  kDosNotSameDevice = 17,
  kDosWriteProtected = 19,
  kDosSeekError = 25,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosGeneralFailure = 31,
  kDosSharingViolation = 32,
  kDosLockViolation = 33,
  kDosSharingBufferExceeded = 36,
  kDosDiskFull = 39,
  kDosFileExists = 80,
};

// ENOENT gives "file not found"; callers that know the directory is missing as well
// use kDosPathNotFound instead.
int dos_error_code(int host_errno);

}  // namespace kova::files
