// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// libarchive's functions, loaded on first use (see ondemandlibrary.h). Each
// pointer has the name and type of the function it points to, so callers
// read as if they called libarchive directly: library->archive_read_new().

#include "formats/ondemandlibrary.h"

#include <archive.h>
#include <archive_entry.h>

#include <string>

#define TAPELOOM_ARCHIVE_FUNCTIONS(X)                                                               \
    X(archive_version_string)                                                                      \
    X(archive_read_new)                                                                            \
    X(archive_read_free)                                                                           \
    X(archive_read_support_filter_gzip)                                                            \
    X(archive_read_support_filter_bzip2)                                                           \
    X(archive_read_support_filter_xz)                                                              \
    X(archive_read_support_filter_lzma)                                                            \
    X(archive_read_support_filter_compress)                                                        \
    X(archive_read_support_filter_uu)                                                              \
    X(archive_read_support_filter_zstd)                                                            \
    X(archive_read_support_format_raw)                                                             \
    X(archive_read_support_format_zip)                                                             \
    X(archive_read_support_format_rar)                                                             \
    X(archive_read_support_format_rar5)                                                            \
    X(archive_read_support_format_7zip)                                                            \
    X(archive_read_support_format_lha)                                                             \
    X(archive_read_support_format_cab)                                                             \
    X(archive_read_support_format_tar)                                                             \
    X(archive_read_support_format_cpio)                                                            \
    X(archive_read_set_passphrase_callback)                                                        \
    X(archive_read_open_memory)                                                                    \
    X(archive_read_next_header)                                                                    \
    X(archive_read_data)                                                                           \
    X(archive_read_data_skip)                                                                      \
    X(archive_read_has_encrypted_entries)                                                          \
    X(archive_format)                                                                              \
    X(archive_filter_count)                                                                        \
    X(archive_filter_bytes)                                                                        \
    X(archive_error_string)                                                                        \
    X(archive_entry_pathname)                                                                      \
    X(archive_entry_size_is_set)                                                                   \
    X(archive_entry_size)                                                                          \
    X(archive_entry_mtime_is_set)                                                                  \
    X(archive_entry_mtime)                                                                         \
    X(archive_entry_perm)                                                                          \
    X(archive_entry_filetype)                                                                      \
    X(archive_entry_is_encrypted)

TAPELOOM_FUNCTION_TABLE(TArchiveFunctions, TAPELOOM_ARCHIVE_FUNCTIONS);

// The functions, or nullptr when libarchive cannot be loaded.
const TArchiveFunctions* ArchiveLibrary();
// Why ArchiveLibrary() gave nullptr.
std::string ArchiveLibraryError();
// "3.6.2", or "not available".
std::string ArchiveLibraryVersion();
