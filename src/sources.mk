# Which of src/'s sources each build takes, written once: as make assignments, read by
# src/platform/dos/dos.mk (scripts/dos-size.sh asks it) and by cmake/sources.cmake (the
# native build and fuzz/). The logic is every .cpp in these folders, in this order, but the
# files that one build alone takes.
KIVO_LOGIC_DIRS := startup program document viewer commands text platform
# The host's entry; its rule for where its own load image ends (ELF or MZ); its reading of
# UTF-8 text, big files and standard input (reached through Program::openListedFile).
KIVO_HOST_ENTRY := startup/main.cpp
KIVO_HOST_ONLY := document/own_image.cpp document/utf8_text.cpp startup/file_parts.cpp
# The DOS entry (it sits among the DOS build's logic), and the MZ rule alone.
KIVO_DOS_ENTRY := startup/dos_main.cpp
KIVO_DOS_ONLY := document/own_image_mz.cpp
