// Where appending to a DOS text file starts, shared by the host, scripted and DOS file
// services: at the first Ctrl-Z among the file's last 128 bytes (its end-of-file mark; the
// mark and the padding after it are cut, so old bytes never follow the new text), else at the
// end.
#pragma once

namespace kivo {

// How many of a file's last bytes are searched for the mark.
constexpr int kAppendMarkWindow = 128;

// Where the searched bytes of a file of size bytes begin.
template <typename Offset>
constexpr Offset AppendMarkFrom(Offset size) {
  const Offset window = static_cast<Offset>(kAppendMarkWindow);
  return size > window ? static_cast<Offset>(size - window) : 0;
}

// Where the mark is among a file's bytes from AppendMarkFrom: last[0, got); got when none of
// them is a Ctrl-Z.
template <typename Offset>
constexpr Offset AppendMarkIn(const char* last, Offset got) {
  for (Offset i = 0; i < got; ++i)
    if (last[i] == '\x1a') return i;
  return got;
}

}  // namespace kivo
