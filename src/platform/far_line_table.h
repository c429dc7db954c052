// LineTable kept outside the program's own memory, for a platform whose near data cannot
// hold its 64,004 bytes (the DOS build, which defines KIVO_FAR_LINE_TABLE; its platform
// keeps the entries, and the 2,001 bytes of their short-end marks beside them, in a DOS
// memory block of their own). Reading an entry gives its value; writing goes through the
// Entry that the non-const call returns, so the logic's p.lineTable(i) = v works unchanged.
#pragma once

#include <cstdint>

namespace kivo {

// Allocates the block (int 21h function 48h) once; false when DOS has not 66,032 bytes free.
bool AllocateFarLineTable();
int32_t FarLineEntry(int i);
void SetFarLineEntry(int i, int32_t value);
bool FarShortEnd(int i);
void SetFarShortEnd(int i);
void ClearFarShortEnds();
void ClearFarLineTable();  // the entries and the marks

#if defined(KIVO_FAR_LINE_TABLE)
struct LineTable {
  class Entry {
   public:
    explicit Entry(int i) : i_(i) {}
    operator int32_t() const { return FarLineEntry(i_); }
    Entry& operator=(int32_t value) {
      SetFarLineEntry(i_, value);
      return *this;
    }

   private:
    int i_;
  };
  Entry operator()(int i) { return Entry(i); }
  int32_t operator()(int i) const { return FarLineEntry(i); }
  bool ShortEnd(int i) const { return FarShortEnd(i); }
  void SetShortEnd(int i) { SetFarShortEnd(i); }
  void ClearShortEnds() { ClearFarShortEnds(); }
  void Clear() { ClearFarLineTable(); }
  // The table is not in the program's memory: it is filled entry by entry.
  int32_t* Storage(int) { return nullptr; }
};
#endif

}  // namespace kivo
