// The line geometry: entries and their short-end marks turned into positions and lengths.
// Kept out of line: a dozen readers call it, and the DOS build's code is counted in bytes.
#include "program/line_geometry.h"

namespace kivo {

int LineEndBytes(const Program& p, int i) {
  return p.lineTable.ShortEnd(i) ? 1 : 2;
}

int64_t LineStart(const Program& p, int i) {
  return int64_t{p.lineTable(i - 1)} + LineEndBytes(p, i - 1);
}

int64_t LineLength(const Program& p, int i) {
  return int64_t{p.lineTable(i)} - LineStart(p, i);
}

int64_t LineEnd(const Program& p, int i) {
  return LineStart(p, i + 1) - 1;  // the byte before the next line's first
}

}  // namespace kivo
