// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Archives built in memory with the archive library's own writer, for the
// tests of listing, extraction and opening.

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <string>
#include <vector>

// One regular file for MakeTestArchive: the name becomes the entry's pathname, and the content
// becomes both its data and its recorded size.
struct TTestMember {
    std::string name;
    std::string content;
};

// Each kind picks a format and at most one filter in MakeTestArchive. The raw-format kinds (Gz,
// Bz2, Xz, Compress, Uu, Lzma, Zstd) write bare entry data with no headers, so they suit a single
// member.
enum class TTestArchive {
    Zip, Tgz, TarBz2, TarXz, SevenZip, Gz, Bz2, Xz, Compress, Uu, ZipCrypto,
    Tar, TarZstd, Cpio, Lzma, Zstd,
};

inline std::vector<std::uint8_t> MakeTestArchive(const std::vector<TTestMember>& members,
                                                 TTestArchive kind) {
    // The output buffer is fixed at 4 MiB (4u << 20 = 4194304 bytes) because writing to memory
    // cannot grow it, so every test archive must fit. used counts the bytes actually written, and
    // the buffer is cut to that count at the end.
    std::vector<std::uint8_t> buffer(4u << 20);
    std::size_t used = 0;
    archive* writer = archive_write_new();
    switch (kind) {
    case TTestArchive::Zip:
        archive_write_set_format_zip(writer);
        break;
    case TTestArchive::ZipCrypto:
        archive_write_set_format_zip(writer);
        // Uses traditional zip encryption with a fixed passphrase, which tests of opening
        // encrypted archives must supply in order to read the members back.
        archive_write_set_options(writer, "zip:encryption=zipcrypt");
        archive_write_set_passphrase(writer, "secret");
        break;
    case TTestArchive::Tgz:
        archive_write_set_format_pax_restricted(writer);
        archive_write_add_filter_gzip(writer);
        break;
    case TTestArchive::TarBz2:
        archive_write_set_format_ustar(writer);
        archive_write_add_filter_bzip2(writer);
        break;
    case TTestArchive::TarXz:
        archive_write_set_format_ustar(writer);
        archive_write_add_filter_xz(writer);
        break;
    case TTestArchive::SevenZip:
        archive_write_set_format_7zip(writer);
        break;
    case TTestArchive::Gz:
        archive_write_set_format_raw(writer);
        archive_write_add_filter_gzip(writer);
        break;
    case TTestArchive::Bz2:
        archive_write_set_format_raw(writer);
        archive_write_add_filter_bzip2(writer);
        break;
    case TTestArchive::Xz:
        archive_write_set_format_raw(writer);
        archive_write_add_filter_xz(writer);
        break;
    case TTestArchive::Compress:
        archive_write_set_format_raw(writer);
        archive_write_add_filter_compress(writer);
        break;
    case TTestArchive::Uu:
        archive_write_set_format_raw(writer);
        archive_write_add_filter_uuencode(writer);
        break;
    case TTestArchive::Tar:
        archive_write_set_format_ustar(writer);
        break;
    case TTestArchive::TarZstd:
        archive_write_set_format_ustar(writer);
        archive_write_add_filter_zstd(writer);
        break;
    case TTestArchive::Cpio:
        archive_write_set_format_cpio_newc(writer);
        break;
    case TTestArchive::Lzma:
        archive_write_set_format_raw(writer);
        archive_write_add_filter_lzma(writer);
        break;
    case TTestArchive::Zstd:
        archive_write_set_format_raw(writer);
        archive_write_add_filter_zstd(writer);
        break;
    }
    // The format and filters must be chosen before the writer is opened, which is why the switch
    // comes first.
    archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
    for (const TTestMember& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.name.c_str());
        // The size is set before the header is written because tar and cpio store it there. The
        // bytes written next must match that size.
        archive_entry_set_size(entry, static_cast<la_int64_t>(member.content.size()));
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // A fixed modification time keeps the output identical from run to run.
        archive_entry_set_mtime(entry, 1700000000, 0);
        archive_write_header(writer, entry);
        archive_write_data(writer, member.content.data(), member.content.size());
        archive_entry_free(entry);
    }
    // Closing flushes the filter and writes the format's trailer, so used is final only after this
    // call. That is why the resize comes after close and free.
    archive_write_close(writer);
    archive_write_free(writer);
    buffer.resize(used);
    return buffer;
}
