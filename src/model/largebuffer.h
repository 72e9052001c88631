// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Room for a large byte buffer before it is filled. A whole file read or
// written in one piece touches every page of its buffer once; backed by huge
// pages that is one page fault per 2 MiB instead of one per 4 KiB, which is
// most of the kernel's share of a large conversion.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Reserves capacity bytes in buffer (keeping what it holds) and asks for
// huge pages for the part of that room not yet touched. Only a hint: where
// the system has no huge pages the buffer is an ordinary one.
void ReserveLargeBuffer(std::vector<std::uint8_t>& buffer, std::size_t capacity);

// A buffer of size bytes left uncleared for the caller to fill, on huge pages
// where the system has them.
std::shared_ptr<std::uint8_t[]> NewLargeBuffer(std::size_t size);
