# KIVO.EXE, the file viewer as a real-mode DOS program (small model, 386 or later), GUIDE.EXE
# (the guide attached to it), and the DOS programs their tests use. g++ compiles for 16-bit
# real mode (-m16); the linker script lays the file out as a relocation-free MZ executable,
# and configqz makes the file viewer and attaches the guide.
#   make -f src/platform/dos/dos.mk OUT=build-dos CONFIGQZ=build/configqz [DOS_FLAGS=...]
#   make -f src/platform/dos/dos.mk OUT=build-dos sizes    code bytes per object file
OUT      ?= build-dos
# One spelling of every object's path, whether OUT came relative or absolute: the
# dependency files name their objects by it, and a second spelling would go unmatched.
override OUT := $(abspath $(OUT))
CONFIGQZ ?= build/configqz
# The code that must stay free of the 64 KiB: the link fails with less (README, "For DOS").
CODE_FLOOR ?= 2048
DOS_CXX  ?= g++
SRC      := src
DOSDIR   := $(SRC)/platform/dos
TOOLDIR  := tests/dos/tools

# -fno-ipa-sra keeps one shared copy of each std::string member instead of a reduced clone
# in every file that calls it (about 5 KB of code less). The link-time optimisation (LTO)
# inlines and drops across files, as one unit: about 7 KB of code less.
LTO      ?= -flto -flto-partition=one
CXXFLAGS := -std=c++20 -m16 -march=i386 -Os $(LTO) -ffreestanding -fno-exceptions -fno-rtti \
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-pie -fno-stack-protector \
  -fno-threadsafe-statics -mno-sse -mno-mmx -mno-80387 -mregparm=3 \
  -mpreferred-stack-boundary=2 -fno-tree-loop-distribute-patterns -fno-ipa-sra \
  -ffunction-sections -fdata-sections -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror \
  -DKIVO_FAR_LINE_TABLE -I$(SRC) $(DOS_FLAGS)
LDFLAGS  := -m16 $(LTO) -nostdlib -static -no-pie -Wl,--build-id=none -Wl,--gc-sections \
  -Wl,--no-check-sections -Wl,--no-warn-rwx-segments -Wl,-T,$(DOSDIR)/kivo_dos.ld

# The logic and the shared platform code: the same sources as the native build, but the
# host's alone (src/sources.mk). A DOS program is always an MZ image: the build carries the MZ
# rule alone (own_image_mz).
include $(SRC)/sources.mk
LOGIC_SRCS := $(filter-out $(addprefix $(SRC)/,$(KIVO_HOST_ENTRY) $(KIVO_HOST_ONLY)), \
  $(foreach dir,$(KIVO_LOGIC_DIRS),$(wildcard $(SRC)/$(dir)/*.cpp)))
# The DOS platform (the entry is startup/dos_main.cpp, among the logic's sources); the C++
# runtime support is shared with the test programs.
RUNTIME_SRCS := $(DOSDIR)/runtime_support.cpp $(DOSDIR)/near_heap.cpp
DOS_SRCS := $(filter-out $(RUNTIME_SRCS),$(wildcard $(DOSDIR)/*.cpp)) $(DOSDIR)/dos_guard.S
TOOLS := $(patsubst $(TOOLDIR)/%.cpp,$(OUT)/%.exe,$(wildcard $(TOOLDIR)/*.cpp))

obj = $(patsubst %,$(OUT)/obj/%.o,$(basename $(1)))
LOGIC_OBJS := $(call obj,$(LOGIC_SRCS))
DOS_OBJS := $(call obj,$(DOS_SRCS))
RUNTIME_OBJS := $(OUT)/obj/crt0.o $(call obj,$(RUNTIME_SRCS))

.PHONY: all sizes print-logic
all: $(OUT)/KIVO.EXE $(OUT)/GUIDE.EXE $(OUT)/kivo-tight.exe $(TOOLS)

# Objects are rebuilt when the flags change.
FLAGS_FILE := $(OUT)/obj/flags
ifneq ($(MAKECMDGOALS),print-logic)
$(shell mkdir -p $(OUT)/obj && echo '$(CXXFLAGS)' | cmp -s - $(FLAGS_FILE) || \
  echo '$(CXXFLAGS)' > $(FLAGS_FILE))
endif

# The test programs keep the usual warnings.
$(OUT)/obj/$(TOOLDIR)/%.o: CXXFLAGS += -Wno-shadow -Wno-conversion
$(OUT)/obj/%.o: %.cpp $(FLAGS_FILE)
	@mkdir -p $(dir $@)
	$(DOS_CXX) $(CXXFLAGS) -MMD -MP -c $< -o $@
$(OUT)/obj/%.o: %.S
	@mkdir -p $(dir $@)
	$(DOS_CXX) -m16 -c $< -o $@
$(OUT)/obj/crt0.o: $(DOSDIR)/crt0.S
	@mkdir -p $(dir $@)
	$(DOS_CXX) -m16 -c $< -o $@

# The viewer image without a document; the link fails past 64 KiB of code, and the image is
# refused when less than CODE_FLOOR bytes of code stay free.
$(OUT)/kivo-image.elf: $(RUNTIME_OBJS) $(DOS_OBJS) $(LOGIC_OBJS) $(DOSDIR)/kivo_dos.ld
	@$(DOS_CXX) $(LDFLAGS) -Wl,-Map,$@.map $(RUNTIME_OBJS) $(DOS_OBJS) $(LOGIC_OBJS) -o $@ || \
	  { echo "Bytes of code and constants per object file, before the link drops what is unused:"; \
	    size $(RUNTIME_OBJS) $(DOS_OBJS) $(LOGIC_OBJS) | sort -rn | head -60; exit 1; }
	@sh $(DOSDIR)/image_sizes.sh $@ --floor $(CODE_FLOOR) || { rm -f $@; exit 1; }
$(OUT)/kivo-image.exe: $(OUT)/kivo-image.elf
	objcopy -O binary $< $@
# The same viewer with a near heap of 10 KiB, for the tests of memory that runs out: it shows
# a document in its smallest window, and a copy's 6,000-byte piece is more than it has.
$(OUT)/kivo-tight.elf: $(RUNTIME_OBJS) $(DOS_OBJS) $(LOGIC_OBJS) $(DOSDIR)/kivo_dos.ld
	@$(DOS_CXX) $(LDFLAGS) -Wl,--defsym,__heap_limit=10240 -Wl,--defsym,__heap_minimum=0 \
	  $(RUNTIME_OBJS) $(DOS_OBJS) $(LOGIC_OBJS) -o $@
$(OUT)/kivo-tight.exe: $(OUT)/kivo-tight.elf
	objcopy -O binary $< $@

# KIVO.EXE views the files named on its command line; GUIDE.EXE is the guide attached to it.
$(OUT)/KIVO.EXE: $(OUT)/kivo-image.exe $(CONFIGQZ) docs/logo.txt
	$(CONFIGQZ) make --file-viewer -o $@ --viewer $< --name KIVO --title "KIVO file viewer" \
	  --date "$$(date -u +'%m/%d/%y %H:%M')" --logo docs/logo.txt
	@chmod -x $@
$(OUT)/GUIDE.EXE: $(OUT)/KIVO.EXE $(CONFIGQZ) docs/guide.txt docs/logo.txt
	$(CONFIGQZ) make docs/guide.txt -o $@ --viewer $< --name KIVO \
	  --title "KIVO User's Guide" --date "$$(date -u +'%m/%d/%y %H:%M')" --logo docs/logo.txt
	@chmod -x $@

# Test programs: a C++ source each, with the same start-up and runtime support; the key
# feeder also has its interrupt entries in assembly.
$(OUT)/tools/%.elf: $(OUT)/obj/$(TOOLDIR)/%.o $(RUNTIME_OBJS) $(DOSDIR)/kivo_dos.ld
	@mkdir -p $(dir $@)
	$(DOS_CXX) $(LDFLAGS) -Wl,--defsym,__heap_minimum=0 $(RUNTIME_OBJS) \
	  $(filter %.o,$(filter-out $(RUNTIME_OBJS),$^)) -o $@
$(OUT)/tools/keyfeed.elf: $(OUT)/obj/$(TOOLDIR)/keyfeed_entry.o
$(OUT)/tools/dosprobe.elf: $(DOS_OBJS) $(call obj,$(SRC)/platform/dos_names.cpp \
    $(SRC)/platform/failure_line.cpp $(SRC)/platform/line_input.cpp)
$(OUT)/%.exe: $(OUT)/tools/%.elf
	objcopy -O binary $< $@

# The compiler flags on one line and the logic's sources on the next, for scripts/dos-size.sh,
# which measures each object: without LTO, whose objects hold no code until the link.
print-logic:
	@echo '$(filter-out $(LTO),$(CXXFLAGS))'
	@echo '$(LOGIC_SRCS)'

# Code bytes of every object file that the link kept. LTO makes one object of them all, so
# the bytes per file come from the same sources linked without it (OUT/no-lto, larger).
sizes: $(OUT)/kivo-image.elf
	@sh $(DOSDIR)/image_sizes.sh $< --floor $(CODE_FLOOR)
	@$(MAKE) -s -f $(firstword $(MAKEFILE_LIST)) OUT=$(OUT)/no-lto LTO= CODE_FLOOR=0 \
	  CONFIGQZ=$(CONFIGQZ) DOS_FLAGS='$(DOS_FLAGS)' $(OUT)/no-lto/kivo-image.elf >/dev/null
	@echo "Without LTO:"; sh $(DOSDIR)/image_sizes.sh $(OUT)/no-lto/kivo-image.elf --per-file

-include $(shell find $(OUT)/obj -name '*.d' 2>/dev/null)
.PRECIOUS: $(OUT)/%.elf $(OUT)/tools/%.elf $(OUT)/obj/%.o
