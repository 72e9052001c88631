// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The result codes all disk readers and writers share, and their messages.

#include <string>

enum class TDiskCode : int {
    Ok = 0,
    Cancelled = 1, // the user cancelled: no message
    InternalError = 2,
    NoSpecification = 3,
    BadImageSize = 4,
    BadDirectorySize = 5,
    ReadError = 6,
    WriteError = 7,
    UnknownFormat = 8,
    CorruptImage = 9,
    BadProgramHeader = 10,
    BadNumberArrayHeader = 11,
    BadCharArrayHeader = 12,
    BadBytesHeader = 13,
    BadCustomHeader = 14,
    BadPrintHeader = 15,
    BadBrokenHeader = 16,
    HeaderWithoutBody = 17,
    BodyWithoutHeader = 18,
    LengthMismatch = 19,
    DuplicateFile = 20,
    MissingGeometry = 21,
    NoFreeSpace = 22,
    NoFreeSlots = 23,
    BadFileBody = 24,
    BadFileInfo = 25,
    UnexpectedEnd = 26,
    IllegalSignature = 27,
    TooManyFiles = 28,
    BadRegisters = 29,
    Missing48kRam = 30,
    CannotPushRegisters = 31,
    Missing128kPages = 32,
    BadOpentypeHeader = 33,
    BadFileLength = 34,
    BadCreateHeader = 35,
    BadDirectoryCapacity = 36,
    MissingSubdirectory = 37,
    BadSubdirectorySize = 38,
    SamFile = 39,
    Count,
};

// The message of a code; empty for 0 and 1. Codes 22 and 23 take two
// numbers (free and needed).
std::string DiskMessage(TDiskCode code, long long first = 0, long long second = 0);

// Files that fit on no standard disk of a format: the largest such disk and
// what it lacks (code 22: free and needed bytes; 23: free and needed entries).
std::string DoesNotFitMessage(const std::string& largestDisk, TDiskCode code, long long free,
                              long long needed);
