// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machine code of the fast loading routine (z80/turboload.asm) that the
// turbo loader templates put on tape as "turboload" at kTurboRoutineAddress.

#include <cstdint>
#include <span>

std::span<const std::uint8_t> TurboLoadCode();
