// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pulse lengths (in Z80 T-states at 3.5 MHz) of the fast loading scheme
// the turbo loader templates use. The "Turbo data addition" items after each
// block carry them, and the loading routine in z80/turboload.asm is
// assembled from them (tests write them as its turbotimings.inc).

inline constexpr int kTurboPilotPulse = 2165;
inline constexpr int kTurboFirstSyncPulse = 714;
inline constexpr int kTurboSecondSyncPulse = 714;
inline constexpr int kTurboZeroBitPulse = 475;
inline constexpr int kTurboOneBitPulse = 951;
inline constexpr int kTurboPilotPulses = 4868;
inline constexpr int kTurboLastByteBits = 8;

// Where BASIC calls the routine (CLEAR leaves everything above it free).
inline constexpr int kTurboRoutineAddress = 64036;
