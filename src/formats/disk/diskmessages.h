#pragma once
// The result codes all disk readers and writers share, and their messages.

#include <string>

enum TDiskCode : int {
    dcOk = 0,
    dcCancelled = 1, // the user cancelled: no message
    dcInternalError = 2,
    dcNoSpecification = 3,
    dcBadImageSize = 4,
    dcBadDirectorySize = 5,
    dcReadError = 6,
    dcWriteError = 7,
    dcUnknownFormat = 8,
    dcCorruptImage = 9,
    dcBadProgramHeader = 10,
    dcBadNumberArrayHeader = 11,
    dcBadCharArrayHeader = 12,
    dcBadBytesHeader = 13,
    dcBadCustomHeader = 14,
    dcBadPrintHeader = 15,
    dcBadBrokenHeader = 16,
    dcHeaderWithoutBody = 17,
    dcBodyWithoutHeader = 18,
    dcLengthMismatch = 19,
    dcDuplicateFile = 20,
    dcMissingGeometry = 21,
    dcNoFreeSpace = 22,
    dcNoFreeSlots = 23,
    dcBadFileBody = 24,
    dcBadFileInfo = 25,
    dcUnexpectedEnd = 26,
    dcIllegalSignature = 27,
    dcTooManyFiles = 28,
    dcBadRegisters = 29,
    dcMissing48kRam = 30,
    dcCannotPushRegisters = 31,
    dcMissing128kPages = 32,
    dcBadOpentypeHeader = 33,
    dcBadFileLength = 34,
    dcBadCreateHeader = 35,
    dcBadDirectoryCapacity = 36,
    dcMissingSubdirectory = 37,
    dcBadSubdirectorySize = 38,
    dcSamFile = 39,
};

inline constexpr int kLastDiskCode = 39;

// The message of a code; empty for 0, 1 and unknown codes. Codes 22 and 23
// take two numbers (free and needed).
std::string DiskMessage(int code, long long first = 0, long long second = 0);

// Files that fit on no standard disk of a format: the largest such disk and
// what it lacks (code 22: free and needed bytes; 23: free and needed entries).
std::string DoesNotFitMessage(const std::string& largestDisk, int code, long long free,
                              long long needed);
