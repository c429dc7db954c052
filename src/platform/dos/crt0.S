/* Program entry for KIVO.EXE, small model. DOS enters with CS:IP and SS:SP from the
   header and DS = ES = the PSP. The data segment (data, bss, heap, stack: 64 KiB) is the
   paragraph after the code: DS = ES = SS = CS + __data_paragraph, as the compiled code
   expects (near data through DS, string instructions through ES, the stack through SS). */
        .code16
        .section .text.start,"ax",@progbits
        .globl  _start
_start:
        movw    %ds, %bx                /* the PSP, kept for the program */
        movw    %cs, %ax
        addw    $__data_paragraph, %ax
        /* The compiled code needs a 386. Until the test has passed only 8086
           instructions run: FLAGS bits 12-15 stay set on an 8086 and stay clear on a
           286 in real mode. */
        pushf
        popw    %cx
        andw    $0x0FFF, %cx
        pushw   %cx
        popf
        pushf
        popw    %cx
        andw    $0xF000, %cx
        cmpw    $0xF000, %cx
        je      .Lnot386
        orw     $0xF000, %cx
        pushw   %cx
        popf
        pushf
        popw    %cx
        testw   $0xF000, %cx
        jz      .Lnot386
        cli
        movw    %ax, %ss
        movl    $__stack_top, %esp      /* a 32-bit load: the upper half of ESP is 0 */
        sti
        movw    %ax, %ds
        movw    %ax, %es
        cld
        movw    $__bss_start, %di       /* zero .bss */
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    %bx, dos_psp_segment
        movw    $__init_array_start, %si  /* static constructors */
1:      cmpw    $__init_array_end, %si
        jae     2f
        pushw   %si
        calll   *(%si)                  /* a 32-bit near call, as -m16 code makes them */
        popw    %si
        addw    $4, %si
        jmp     1b
2:      calll   dos_main
        movb    $0x4c, %ah              /* terminate with AL = its result */
        int     $0x21
.Lnot386:
        movw    %ax, %ds
        movw    $.Lneed386, %dx
        movb    $0x09, %ah              /* print the '$'-terminated text */
        int     $0x21
        movw    $0x4cff, %ax
        int     $0x21

        .section .rodata
.Lneed386:
        .ascii  "This program needs an 80386 or later.\r\n$"

        .section .data                  /* keeps the data segment from being empty */
        .globl  dos_psp_segment
        .balign 2
dos_psp_segment:
        .word   0

        .section .note.GNU-stack,"",@progbits
