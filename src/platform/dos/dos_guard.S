/* The handlers KIVO.EXE puts on interrupts 24h (critical error), 23h (Ctrl-C) and 1Bh
   (Ctrl-Break) for its whole run. They run on whatever stack DOS or the BIOS has (SS and
   DS are not the program's), so they touch nothing but the code segment.
   int 24h: keeps the critical-error code + 1 (the low byte of DI) as the mark and answers
   "fail" (AL = 3) where DOS allows it (AH bit 3, DOS 3.1 and later), else "ignore" (AL = 0);
   so DOS never shows its prompt, and the service that called DOS sees the mark.
   int 23h and 1Bh: nothing happens; Ctrl-C and Ctrl-Break are keys like others. */
        .code16
        .section .text.dos_guard,"ax",@progbits
        .balign 4
guard_old1b:    .long 0
guard_old23:    .long 0
guard_old24:    .long 0
guard_installed: .byte 0
guard_mark:     .byte 0

guard_int24:
        pushw   %ax
        movw    %di, %ax
        incb    %al
        movb    %al, %cs:guard_mark
        popw    %ax
        testb   $0x08, %ah
        movb    $0, %al
        jz      1f
        movb    $3, %al
1:      iret

guard_ignore:
        iret

/* Saves vector AL into the long at CS:BX, then points it at CS:DX. */
guard_take:
        pushw   %ax
        movb    $0x35, %ah
        pushw   %bx
        int     $0x21                   /* ES:BX = the vector */
        movw    %bx, %ax
        popw    %bx
        movw    %ax, %cs:(%bx)
        movw    %es, %cs:2(%bx)
        popw    %ax
        pushw   %ds
        pushw   %cs
        popw    %ds
        movb    $0x25, %ah
        int     $0x21
        popw    %ds
        ret

/* Puts vector AL back from the long at CS:BX. */
guard_give:
        pushw   %ds
        movw    %cs:(%bx), %dx
        movw    %cs:2(%bx), %cx
        movw    %cx, %ds
        movb    $0x25, %ah
        int     $0x21
        popw    %ds
        ret

/* dos_guard_install(): takes the three vectors (once). */
        .globl  dos_guard_install
dos_guard_install:
        cmpb    $0, %cs:guard_installed
        jne     2f
        pushw   %es
        pushl   %ebx
        movb    $0x24, %al
        movw    $guard_old24, %bx
        movw    $guard_int24, %dx
        call    guard_take
        movb    $0x23, %al
        movw    $guard_old23, %bx
        movw    $guard_ignore, %dx
        call    guard_take
        movb    $0x1B, %al
        movw    $guard_old1b, %bx
        call    guard_take
        movb    $1, %cs:guard_installed
        popl    %ebx
        popw    %es
2:      retl

/* dos_guard_restore(): puts the three vectors back (when they were taken). */
        .globl  dos_guard_restore
dos_guard_restore:
        cmpb    $0, %cs:guard_installed
        je      3f
        pushl   %ebx
        movb    $0x24, %al
        movw    $guard_old24, %bx
        call    guard_give
        movb    $0x23, %al
        movw    $guard_old23, %bx
        call    guard_give
        movb    $0x1B, %al
        movw    $guard_old1b, %bx
        call    guard_give
        movb    $0, %cs:guard_installed
        popl    %ebx
3:      retl

/* dos_guard_take_mark(): the mark (0 when no critical error happened since the last
   call), cleared. */
        .globl  dos_guard_take_mark
dos_guard_take_mark:
        xorl    %eax, %eax
        xchgb   %al, %cs:guard_mark
        retl

        .section .note.GNU-stack,"",@progbits
