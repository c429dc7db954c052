/* Interrupt entries of the resident key feeder. They live in the code segment and keep
   their variables there (CS is the one segment register known on entry).
   int 16h: AX = 4B46h answers AX = 464Bh and BX = the feeder's data segment. A key check
   (AH = 01h or 11h) that finds the buffer empty calls feeder_idle(ticks) on the feeder's
   own stack, with DS = ES = SS = its data segment, then answers "empty" (ZF = 1).
   Everything else goes to the previous handler unchanged.
   int 1Ch (the timer tick, 18.2 a second): counts ticks, then the previous handler. */
        .code16
        .text
        .globl  feeder_install
        .balign 4
feeder_old16:   .long 0
feeder_old1c:   .long 0
feeder_esp:     .long 0
feeder_ss:      .word 0
feeder_ds:      .word 0
feeder_ticks:   .word 0
feeder_busy:    .word 0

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
        cmpw    $0, %cs:feeder_busy     /* a check made by feeder_idle itself */
        jne     .Lanswer_empty
        movw    $1, %cs:feeder_busy
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movl    %esp, %cs:feeder_esp
        movw    %ss, %cs:feeder_ss
        movw    %cs:feeder_ds, %ax
        cli
        movw    %ax, %ss
        movl    $feeder_stack_top, %esp
        sti
        movw    %ax, %ds
        movw    %ax, %es
        cld
        xorl    %eax, %eax
        movw    %cs:feeder_ticks, %ax
        calll   feeder_idle
        cli
        movw    %cs:feeder_ss, %ss
        movl    %cs:feeder_esp, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        movw    $0, %cs:feeder_busy
.Lanswer_empty:
        sti
        cmpw    %ax, %ax                /* ZF = 1: no key */
        lret    $2

feeder_int1c:
        incw    %cs:feeder_ticks
        ljmp    *%cs:feeder_old1c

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

        .section .bss                   /* the stack feeder_idle runs on */
        .balign 4
        .space  1024
feeder_stack_top:

        .section .note.GNU-stack,"",@progbits
