; SPDX-License-Identifier: GPL-3.0-or-later
; Fast tape loader for the turbo loader templates.
;
; BASIC calls it with USR 64036 in a statement like
;     LET l=USR 64036: LOAD "name"CODE
; It then loads the next header and its data block itself, at the pulse
; lengths of turbotimings.inc instead of the ROM's, and skips the
; LOAD statement after it (which only names what is loaded, for the reader).
;   CODE or SCREEN$ files go to the start address their header gives, then
;   BASIC goes on after that LOAD statement.
;   A program replaces the one running, as the ROM's LOAD does, and runs from
;   its auto-start line (without one, BASIC stops with "0 OK").
; A loading error stops with "R Tape loading error", BREAK with "D BREAK".
;
; The edge detector is the ROM's: a loop of 59 T-states that samples the EAR
; bit, behind a short delay that skips the edge just seen. All the counts
; below are worked out from the pulse lengths, so the routine follows them.

        INCLUDE "turbotimings.inc"      ; PILOT, SYNC1, SYNC2, ZERO, ONE

        ORG 64036

; ROM routines and system variables (48K ROM)
RECLAIM_1   EQU 19E5h
MAKE_ROOM   EQU 1655h
STMT_RET    EQU 1B76h
ERR_SP      EQU 23613
NEWPPC      EQU 23618
NSPPC_OFF   EQU 10                      ; NSPPC as an offset from IY
VARS        EQU 23627
PROG        EQU 23635
CH_ADD      EQU 23645
E_LINE      EQU 23641
BORDCR      EQU 23624

; Timing: T-states of one sampling loop, and what one edge costs besides it.
SAMPLE      EQU 59
DELAY       EQU 4                       ; delay loops after an edge
EDGE_COST   EQU 125 + 16 * DELAY + 2
; The counter starts of the ROM's loader, kept: time-outs come at 256.
BIT_START   EQU 0B2h                    ; first bit of a byte
NEXT_START  EQU 0B0h                    ; the other seven (the byte loop costs two counts)
LEADER_START EQU 80h
SYNC_START  EQU 0C9h
; A bit is one when its two pulses take longer than ZERO + ONE.
BIT_LIMIT   EQU BIT_START + (ZERO + ONE - 2 * EDGE_COST - 36) / SAMPLE
; Leader pulses must be longer than four fifths of PILOT.
LEADER_LIMIT EQU LEADER_START + (2 * PILOT * 4 / 5 - 2 * EDGE_COST - 48) / SAMPLE
; The first sync pulse is shorter than halfway between SYNC1 and PILOT.
SYNC_LIMIT  EQU SYNC_START + ((SYNC1 + PILOT) / 2 - EDGE_COST - 37) / SAMPLE

; ---------------------------------------------------------------------------
start:
        ld ix, header                   ; the 17-byte header first
        ld de, 17
        xor a                           ; flag 0
        scf
        call load_block
        jr nc, tape_error
        ld a, (header)                  ; the header's file type
        and a
        jr z, program
        cp 3
        jr nz, tape_error               ; arrays are not loaded this way
        ld ix, (header + 13)            ; CODE: to its start address
        ld de, (header + 11)
        ld a, 0FFh
        scf
        call load_block
        jr nc, tape_error
        ; Back to BASIC after the LOAD statement that follows this one.
        ld hl, (CH_ADD)
        call statement_end              ; the end of the statement calling us
        ld a, (hl)
        cp ':'
        jr nz, skipped                  ; the line ends here
        inc hl
        call statement_end              ; the LOAD after it
skipped:
        ld (CH_ADD), hl
        ld bc, 0                        ; USR returns 0
        ret

; statement_end: HL moves on to the ":" or end of line that ends the statement
; it is in, passing over strings and the hidden five-byte forms of numbers.
statement_end:
        ld c, 0                         ; odd while inside quotes
se_loop:
        ld a, (hl)
        cp 0Dh
        ret z
        cp '"'
        jr nz, se_not_quote
        inc c
se_not_quote:
        bit 0, c
        jr nz, se_next
        cp ':'
        ret z
        cp 0Eh                          ; a number's hidden form may hold any byte
        jr nz, se_next
        inc hl
        inc hl
        inc hl
        inc hl
        inc hl
se_next:
        inc hl
        jr se_loop

tape_error:
        rst 8
        defb 1Ah                        ; R Tape loading error

; A program replaces the running one: the ROM's own steps for LOAD.
program:
        ld hl, (E_LINE)                 ; program and variables go, up to
        dec hl                          ; the variables' end marker
        ld de, (PROG)
        ld bc, (header + 11)            ; room for the new ones
        push bc
        call RECLAIM_1
        pop bc
        push hl
        push bc
        call MAKE_ROOM
        inc hl
        ld bc, (header + 15)            ; the program's own length
        add hl, bc
        ld (VARS), hl
        pop de                          ; length
        pop ix                          ; destination
        ld a, 0FFh
        scf
        call load_block
        jr nc, tape_error
        ld hl, (header + 13)            ; auto-start line
        ld a, h
        and 0C0h
        jr nz, no_autostart
        ld (NEWPPC), hl
        ld (iy + NSPPC_OFF), 0
        ld hl, (ERR_SP)                 ; the old line has gone: restart the
        ld sp, hl                       ; statement loop, which jumps to the line
        jp STMT_RET
no_autostart:
        rst 8
        defb 0FFh                       ; 0 OK

; ---------------------------------------------------------------------------
; load_block: the ROM's LD-BYTES with our counts. IX destination, DE length,
; A flag, carry set. Returns carry set when the block loaded with the right
; flag and checksum.
load_block:
        inc d                           ; resets zero: the flag comes first
        ex af, af'
        dec d
        di
        ld a, 0Fh                       ; white border, MIC off
        out (0FEh), a
        ld hl, finish                   ; every way out goes through finish
        push hl
        in a, (0FEh)
        rra
        and 20h
        or 02h                          ; red border while searching
        ld c, a
        cp a                            ; zero set
ld_break:
        ret nz                          ; BREAK pressed
ld_start:
        call ld_edge_1
        jr nc, ld_break
        ld hl, 0415h                    ; about a second to let the signal settle
ld_wait:
        djnz ld_wait
        dec hl
        ld a, h
        or l
        jr nz, ld_wait
        call ld_edge_2
        jr nc, ld_break
ld_leader:
        ld b, LEADER_START              ; 256 leader pulse pairs in a row
        call ld_edge_2
        jr nc, ld_break
        ld a, LEADER_LIMIT
        cp b
        jr nc, ld_start
        inc h
        jr nz, ld_leader
ld_sync:
        ld b, SYNC_START                ; wait for a short pulse: the first sync
        call ld_edge_1
        jr nc, ld_break
        ld a, b
        cp SYNC_LIMIT
        jr nc, ld_sync
        call ld_edge_1                  ; the second sync pulse
        ret nc
        ld a, c                         ; blue/yellow border while loading
        xor 03h
        ld c, a
        ld h, 0                         ; the checksum
        ld b, NEXT_START
        jr ld_marker
ld_loop:
        ex af, af'
        jr nz, ld_flag
        ld (ix + 0), l                  ; a data byte
        jr ld_next
ld_flag:
        rl c                            ; the flag byte: keep carry, compare
        xor l
        ret nz
        ld a, c
        rra
        ld c, a
        inc de
        jr ld_dec
ld_next:
        inc ix
ld_dec:
        dec de
        ex af, af'
        ld b, BIT_START
ld_marker:
        ld l, 01h                       ; the marker bit shifts out after eight
ld_8_bits:
        call ld_edge_2
        ret nc
        ld a, BIT_LIMIT
        cp b
        rl l
        ld b, NEXT_START
        jp nc, ld_8_bits
        ld a, h
        xor l
        ld h, a
        ld a, d
        or e
        jr nz, ld_loop
        ld a, h                         ; all bytes: the checksum must be 0
        cp 01h
        ret

; ld_edge_2 / ld_edge_1: wait for two edges / one edge, counting B up from
; its start in steps of SAMPLE T-states; carry clear on time-out or BREAK.
ld_edge_2:
        call ld_edge_1
        ret nc
ld_edge_1:
        ld a, DELAY
ld_delay:
        dec a
        jr nz, ld_delay
        and a
ld_sample:
        inc b
        ret z
        ld a, 7Fh
        in a, (0FEh)
        rra
        ret nc                          ; SPACE: BREAK
        xor c
        and 20h
        jr z, ld_sample
        ld a, c                         ; an edge: flip the border colour
        cpl
        ld c, a
        and 07h
        or 08h
        out (0FEh), a
        scf
        ret

; finish: border back, interrupts on; a BREAK reports "D BREAK".
finish:
        push af
        ld a, (BORDCR)
        and 38h
        rrca
        rrca
        rrca
        out (0FEh), a
        ld a, 7Fh
        in a, (0FEh)
        rra
        ei
        jr c, not_break
        rst 8
        defb 0Ch                        ; D BREAK - CONT repeats
not_break:
        pop af
        ret

header:
        defs 17
