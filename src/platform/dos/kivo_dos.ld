/* Layout of a relocation-free small-model MZ executable. The file is the 32-byte MZ
   header, the code (CS, offsets from 0) and, from the next paragraph, the initialised
   data (DS = SS, offsets from 0 again). Behind the data in memory: .bss, the near heap
   and the stack, up to the end of the 64 KiB data segment. The header asks DOS for exactly
   that much memory (minimum = maximum), so the rest stays free for far blocks. Code and
   data both start at address 0: link with --no-check-sections. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

PROVIDE(__stack_size = 0x2000);
PROVIDE(__heap_minimum = 0x4000);  /* the test programs need none */
PROVIDE(__heap_limit = 0x10000);   /* the tests' viewer that runs out of memory has less */
__stack_top = 0xFFFE;

SECTIONS
{
  .header 0 : AT(0) {
    SHORT(0x5A4D)                        /* "MZ" */
    SHORT(__file_bytes % 512)            /* bytes in the last page, 0 = a full page */
    SHORT((__file_bytes + 511) / 512)    /* pages of 512 bytes, header included */
    SHORT(0)                             /* relocation entries */
    SHORT(2)                             /* header paragraphs */
    SHORT(__extra_paragraphs)            /* minimum memory beyond the image */
    SHORT(__extra_paragraphs)            /* maximum: the same */
    SHORT(__data_paragraph)              /* SS, relative to the load segment */
    SHORT(__stack_top)                   /* SP */
    SHORT(0)                             /* checksum */
    SHORT(_start)                        /* IP */
    SHORT(0)                             /* CS, relative to the load segment */
    SHORT(0x1C)                          /* relocation table offset */
    SHORT(0)                             /* overlay */
    . = 32;
  }
  .text 0 : AT(32) {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  __code_end = .;
  __data_paragraph = (__code_end + 15) / 16;
  .data 0 : AT(32 + __data_paragraph * 16) {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(2);
  }
  __data_end = .;
  __file_bytes = 32 + __data_paragraph * 16 + __data_end;
  .bss (NOLOAD) : ALIGN(4) {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  __heap_start = __bss_end;
  __heap_end = MIN(__stack_top + 2 - __stack_size, __heap_start + __heap_limit);
  __extra_paragraphs = (__data_paragraph * 16 + 0x10000 - (__file_bytes - 32) + 15) / 16;
  ASSERT(__code_end <= 0x10000, "KIVO.EXE: the code exceeds 64 KiB")
  ASSERT(__heap_end >= __heap_start + __heap_minimum, "KIVO.EXE: too little near heap left")
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.ctors) *(.dtors) }
}
