/* Interrupt entries of the resident key feeder. They live in the code segment and keep
   their variables there (CS is the one segment register known on entry).
   int 16h: AX = 4B46h answers AX = 464Bh and BX = the feeder's data segment. A key check
   (AH = 01h or 11h) that finds the buffer empty calls feeder_idle(ticks) on the feeder's
   own stack, with DS = ES = SS = its data segment, then answers "empty" (ZF = 1).
   Everything else goes to the previous handler unchanged.
   int 1Ch (the timer tick, 18.2 a second): counts ticks, then the previous handler.
   int 33h (with /M only): the scripted mouse driver, on the feeder_mouse words (keyfeed.cpp
   tells their order): reset (AX = FFFFh, 2 buttons; pointer at 320, 100, no presses),
   show and hide (counted only), position (no button down), set position (taken as given:
   the script does not confine the pointer), press count of button BX (then 0 again) and
   the limits (kept for the test). Each call of functions 0 to 8 is counted.
   int 21h (with /C only): a drive A: without a disk. Create, open and find-first of a name
   that starts with "A:", and the current directory of drive A (function 47h, DL = 1), call
   the critical-error handler (int 24h) as DOS would: AH = 38h (a read; fail, retry and
   ignore allowed), AL = 0 (drive A), DI = 2 (drive not ready). Its answers are kept in
   feeder_answers as letters (I, R, A, F); retry asks again, up to three times; then the
   call fails: AX = 53h (failed through int 24h) after "fail", 15h (not ready) otherwise.
   Printers without paper or answer: an open of LPT2 or LPT3 opens NUL instead, and each
   write to that handle calls the handler with AH = B9h (a write to a character device)
   and DI = 2 (not ready) for LPT2, 9 (out of paper) for LPT3; after "fail" the write fails
   with AX = 53h, after "ignore" it counts as done.
   int 21h (with /F or /T, and before the above): the first EXEC (AX = 4B00h), and the reads
   (AH = 3Fh) and writes (AH = 40h) of a handle from 5 on (a file the program opened), call
   feeder_dos_event(0, 1 or 2) on the feeder's own stack first.
   Every other request goes to DOS unchanged.
   feeder_now(): the time in counts of the timer chip (1,193,182 a second): the tick count
   times 65536 and the counts of the tick under way. feeder_install_timer() makes channel 0
   count once per count (mode 2) at the rate the BIOS set, so that the count tells. */
        .code16
        .text
        .globl  feeder_install
        .balign 4
feeder_old16:   .long 0
feeder_old1c:   .long 0
feeder_old21:   .long 0
feeder_esp:     .long 0
feeder_ss:      .word 0
feeder_ds:      .word 0
feeder_ticks:   .word 0
feeder_busy:    .word 0
feeder_target:  .word 0
feeder_watch:   .byte 0                 /* 1: int 21h events (/F, /T) */
feeder_critical: .byte 0                /* 1: drive A: and printer failures (/C) */
feeder_execs:   .byte 0

feeder_int16:
        cmpw    $0x4B46, %ax
        je      .Lanswer
        cmpb    $0x01, %ah
        je      .Lcheck
        cmpb    $0x11, %ah
        je      .Lcheck
        ljmp    *%cs:feeder_old16
.Lanswer:
        movw    $0x464B, %ax
        movw    %cs:feeder_ds, %bx
        iret
.Lcheck:
        pushf
        lcall   *%cs:feeder_old16       /* the BIOS answer is in ZF */
        jz      .Lempty
        sti
        lret    $2                      /* a key is waiting: ZF = 0 as the BIOS left it */
.Lempty:
        pushal
        movzwl  %cs:feeder_ticks, %eax
        movw    $feeder_idle, %cs:feeder_target
        call    feeder_on_own_stack
        popal
        sti
        cmpw    %ax, %ax                /* ZF = 1: no key */
        lret    $2

/* Calls the C function at %cs:feeder_target, with EAX and EDX as its arguments, on the
   feeder's own stack with DS = ES = SS = its data segment. Keeps the segment registers; the
   caller keeps the others. A call while one runs (a check feeder_idle makes) does nothing. */
feeder_on_own_stack:
        cmpw    $0, %cs:feeder_busy
        jne     1f
        movw    $1, %cs:feeder_busy
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movl    %esp, %cs:feeder_esp
        movw    %ss, %cs:feeder_ss
        movw    %cs:feeder_ds, %cx
        cli
        movw    %cx, %ss
        movl    $feeder_stack_top, %esp
        sti
        movw    %cx, %ds
        movw    %cx, %es
        cld
        movzwl  %cs:feeder_target, %ecx
        calll   *%ecx
        cli
        movw    %cs:feeder_ss, %ss
        movl    %cs:feeder_esp, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        movw    $0, %cs:feeder_busy
1:      ret

feeder_int1c:
        incw    %cs:feeder_ticks
        ljmp    *%cs:feeder_old1c

feeder_int33:
        pushw   %ds
        pushw   %si
        movw    %cs:feeder_ds, %si
        movw    %si, %ds
        cmpw    $8, %ax
        ja      .Lm_done
        movw    %ax, %si
        addw    %si, %si
        incw    feeder_mouse+16(%si)
        cmpw    $0, %ax
        je      .Lm_reset
        cmpw    $3, %ax
        je      .Lm_position
        cmpw    $4, %ax
        je      .Lm_set
        cmpw    $5, %ax
        je      .Lm_presses
        cmpw    $7, %ax
        je      .Lm_xlimits
        cmpw    $8, %ax
        je      .Lm_ylimits
        jmp     .Lm_done
.Lm_reset:
        movw    $320, feeder_mouse
        movw    $100, feeder_mouse+2
        movw    $0, feeder_mouse+4
        movw    $0, feeder_mouse+6
        movw    $0xFFFF, %ax
        movw    $2, %bx
        jmp     .Lm_done
.Lm_position:
        xorw    %bx, %bx
        movw    feeder_mouse, %cx
        movw    feeder_mouse+2, %dx
        jmp     .Lm_done
.Lm_set:
        movw    %cx, feeder_mouse
        movw    %dx, feeder_mouse+2
        jmp     .Lm_done
.Lm_presses:
        xorw    %ax, %ax
        andw    $1, %bx
        movw    %bx, %si
        addw    %si, %si
        movw    feeder_mouse+4(%si), %bx
        movw    $0, feeder_mouse+4(%si)
        movw    feeder_mouse, %cx
        movw    feeder_mouse+2, %dx
        jmp     .Lm_done
.Lm_xlimits:
        movw    %cx, feeder_mouse+8
        movw    %dx, feeder_mouse+10
        jmp     .Lm_done
.Lm_ylimits:
        movw    %cx, feeder_mouse+12
        movw    %dx, feeder_mouse+14
.Lm_done:
        popw    %si
        popw    %ds
        iret

feeder_int21:
        cmpb    $0, %cs:feeder_watch
        je      .Lw_done
        cmpw    $0x4B00, %ax
        jne     1f
        cmpb    $0, %cs:feeder_execs
        jne     .Lw_done
        movb    $1, %cs:feeder_execs
        pushal
        xorl    %eax, %eax
        jmp     .Lw_event
1:      cmpb    $0x3F, %ah
        je      2f
        cmpb    $0x40, %ah
        jne     .Lw_done
2:      cmpw    $5, %bx
        jb      .Lw_done
        pushal
        movzbl  %ah, %eax
        subw    $0x3E, %ax              /* 1: a read, 2: a write */
.Lw_event:
        movw    $feeder_dos_event, %cs:feeder_target
        call    feeder_on_own_stack
        popal
.Lw_done:
        cmpb    $0, %cs:feeder_critical
        jne     .Lc_start
        ljmp    *%cs:feeder_old21
.Lc_start:
        cmpb    $0x40, %ah
        je      .Lc_write
        cmpb    $0x3E, %ah
        je      .Lc_close
        cmpb    $0x47, %ah
        jne     1f
        cmpb    $1, %dl
        je      .Lc_disk
        ljmp    *%cs:feeder_old21
1:      cmpb    $0x3D, %ah
        je      .Lc_open
        cmpb    $0x3C, %ah
        je      .Lc_name
        cmpb    $0x4E, %ah
        je      .Lc_name
        ljmp    *%cs:feeder_old21
.Lc_open:                               /* LPT2 and LPT3: NUL, whose writes then fail */
        pushw   %ax
        pushw   %bx
        movw    %dx, %bx
        movw    (%bx), %ax
        andw    $0xDFDF, %ax
        cmpw    $0x504C, %ax            /* "LP" */
        jne     2f
        movw    2(%bx), %ax
        andb    $0xDF, %al
        cmpw    $0x3254, %ax            /* "T2": not ready */
        movw    $2, %bx
        je      .Lc_printer
        cmpw    $0x3354, %ax            /* "T3": out of paper */
        movw    $9, %bx
        je      .Lc_printer
2:      popw    %bx
        popw    %ax
.Lc_name:
        pushw   %ax
        pushw   %bx
        movw    %dx, %bx
        movw    (%bx), %ax              /* the name's first two characters */
        popw    %bx
        andb    $0xDF, %al
        cmpw    $0x3A41, %ax            /* "A:" */
        popw    %ax
        je      .Lc_disk
        ljmp    *%cs:feeder_old21
.Lc_printer:
        movw    %bx, %cs:feeder_printer_code
        popw    %bx
        popw    %ax
        pushw   %ds
        pushw   %dx
        pushw   %cs
        popw    %ds
        movw    $.Lc_nul, %dx
        pushf
        lcall   *%cs:feeder_old21
        popw    %dx
        popw    %ds
        jc      .Lc_carry
        movw    %ax, %cs:feeder_printer_handle
        clc
        sti
        lret    $2
.Lc_close:
        cmpw    %cs:feeder_printer_handle, %bx
        jne     3f
        movw    $0xFFFF, %cs:feeder_printer_handle
3:      ljmp    *%cs:feeder_old21
.Lc_write:
        cmpw    %cs:feeder_printer_handle, %bx
        je      4f
        ljmp    *%cs:feeder_old21
4:      pushw   %di
        movw    %cs:feeder_printer_code, %di
        movb    $0xB9, %ah              /* a write to a character device; F, R, I allowed */
        call    .Lc_ask
        popw    %di
        cmpb    $3, %al
        movw    $0x53, %ax
        je      .Lc_carry
        movw    %cx, %ax                /* ignored: as if written */
        clc
        sti
        lret    $2
.Lc_disk:                               /* a drive without a disk */
        pushw   %di
        movw    $2, %di
        movb    $0x38, %ah              /* a read; fail, retry, ignore allowed */
        call    .Lc_ask
        popw    %di
        cmpb    $3, %al
        movw    $0x53, %ax
        je      .Lc_carry
        movw    $0x15, %ax
.Lc_carry:
        stc
        sti
        lret    $2

/* Calls int 24h with AH, AL = 0 (drive A) and DI; keeps each answer; asks again after
   "retry", up to three times. The last answer in AL. */
.Lc_ask:
        pushw   %cx
        pushw   %ds
        pushw   %bx
        movw    $3, %cx
5:      pushw   %ax
        movb    $0, %al
        pushw   %cx
        int     $0x24
        popw    %cx
        movw    %cs:feeder_ds, %bx
        movw    %bx, %ds
        movw    feeder_answer_count, %bx
        cmpw    $15, %bx
        jae     6f
        pushw   %si
        movw    %ax, %si
        andw    $3, %si
        movb    %cs:.Lc_letters(%si), %ah
        popw    %si
        movb    %ah, feeder_answers(%bx)
        incw    feeder_answer_count
6:      movb    %al, %bl
        popw    %ax
        movb    %bl, %al
        cmpb    $1, %al
        jne     7f
        loop    5b
7:      popw    %bx
        popw    %ds
        popw    %cx
        ret
.Lc_letters:
        .ascii  "IRAF"
.Lc_nul:
        .asciz  "NUL"
        .balign 2
feeder_printer_handle:  .word 0xFFFF
feeder_printer_code:    .word 0

/* feeder_install_critical() and feeder_install_watch(): turn on their part of the int 21h
   entry, taking int 21h the first time (DS = the data segment). */
        .globl  feeder_install_critical, feeder_install_watch
feeder_install_critical:
        movb    $1, %cs:feeder_critical
        jmp     .Lhook21
feeder_install_watch:
        movb    $1, %cs:feeder_watch
.Lhook21:
        cmpw    $0, %cs:feeder_old21+2
        jne     1f
        pushw   %es
        pushl   %ebx
        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, %cs:feeder_old21
        movw    %es, %cs:feeder_old21+2
        pushw   %ds
        pushw   %cs
        popw    %ds
        movw    $feeder_int21, %dx
        movw    $0x2521, %ax
        int     $0x21
        popw    %ds
        popl    %ebx
        popw    %es
1:      retl

/* feeder_install_timer(): channel 0 in mode 2 (rate generator), reload 0 (65536 counts, the
   BIOS's 18.2 ticks a second). */
        .globl  feeder_install_timer
feeder_install_timer:
        pushf
        cli
        movb    $0x34, %al              /* channel 0, low then high byte, mode 2, binary */
        outb    %al, $0x43
        xorb    %al, %al
        outb    %al, $0x40
        outb    %al, $0x40
        popf
        retl

/* feeder_now() */
        .globl  feeder_now
feeder_now:
        pushf
        cli
        xorb    %al, %al                /* latch channel 0's count */
        outb    %al, $0x43
        inb     $0x40, %al
        movb    %al, %cl
        inb     $0x40, %al
        movb    %al, %ch
        movb    $0x0A, %al              /* the PIC's requests: a tick due but not yet served */
        outb    %al, $0x20
        inb     $0x20, %al
        movw    %cs:feeder_ticks, %dx
        testb   $1, %al
        jz      1f
        cmpw    $0x8000, %cx            /* the count just began again: that tick is over */
        jb      1f
        incw    %dx
1:      negw    %cx                     /* counts done in this tick */
        movzwl  %dx, %eax
        shll    $16, %eax
        movw    %cx, %ax
        popf
        retl

/* feeder_install_mouse(): points int 33h at the scripted driver (DS = the data segment). */
        .globl  feeder_install_mouse
feeder_install_mouse:
        pushw   %ds
        pushw   %cs
        popw    %ds
        movw    $feeder_int33, %dx
        movw    $0x2533, %ax
        int     $0x21
        popw    %ds
        retl

/* feeder_install(): called from the program with DS = its data segment. Saves the old
   vectors and points int 16h and int 1Ch at the entries above. */
feeder_install:
        pushw   %es
        pushl   %ebx
        movw    %ds, %cs:feeder_ds
        movw    $0x3516, %ax
        int     $0x21
        movw    %bx, %cs:feeder_old16
        movw    %es, %cs:feeder_old16+2
        movw    $0x351C, %ax
        int     $0x21
        movw    %bx, %cs:feeder_old1c
        movw    %es, %cs:feeder_old1c+2
        pushw   %ds
        pushw   %cs
        popw    %ds
        movw    $feeder_int16, %dx
        movw    $0x2516, %ax
        int     $0x21
        movw    $feeder_int1c, %dx
        movw    $0x251C, %ax
        int     $0x21
        popw    %ds
        popl    %ebx
        popw    %es
        retl

        .section .data
        .globl  feeder_answers, feeder_answer_count
feeder_answers:
        .fill   16, 1, 0
        .balign 2
feeder_answer_count:
        .word   0
        .globl  feeder_mouse
        .balign 2
feeder_mouse:
        .word   320, 100, 0, 0, 0, 639, 0, 199
        .fill   9, 2, 0

        .section .bss                   /* the stack feeder_idle runs on */
        .balign 4
        .space  1024
feeder_stack_top:

        .section .note.GNU-stack,"",@progbits
