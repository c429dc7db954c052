// Terminfo parameter strings filled in by the program itself: the writer prices every move it
// may make by the length of its expansion, and the C library's formatting that tparm goes
// through costs far more than the few bytes it makes.
#pragma once

#include <string>
#include <string_view>

namespace kivo {

// Appends cap with the numeric parameters p1 and p2 (the others 0) filled in as tparm fills
// them. False, with out unchanged, where cap asks for what only tparm does (string
// parameters, static variables, printf flags): the caller then asks tparm.
bool ExpandParameters(std::string_view cap, int p1, int p2, std::string& out);

// The expansion with a sole parameter 1 left to its default ("ESC [ 1 S" is "ESC [ S"), and
// a position ending in column 1 without it ("ESC [ 5 ; 1 H" is "ESC [ 5 H"): ECMA-48
// defaults, which every terminal that takes these control sequences knows.
void DropDefaultParameters(std::string& expansion);

}  // namespace kivo
